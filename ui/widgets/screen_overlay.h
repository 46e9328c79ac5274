#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>

class QScreen;
class QWidget;

namespace tavrel::ui {

// The toolkit's screen that starts at `corner` (the primary screen where
// none does). The toolkit keeps a screen's corner in screen pixels and scales
// only what lies inside, so a corner is found on every platform.
QScreen* ScreenAt(QPoint corner);

// How the program's windows cover monitors, by how the desktop tells them
// (platform::Abilities::monitorsInDevicePixels). In device pixels (X11) a
// window places itself (it bypasses the window manager) and its units are
// pixels divided by the toolkit's scale. Otherwise (Wayland) the monitors
// are the toolkit's screens in layout units; a window cannot place itself,
// so it is shown full screen on its screen, which the compositor sizes.
class ScreenPlacement {
  public:
    explicit ScreenPlacement(bool monitorsInDevicePixels) : devicePixels_(monitorsInDevicePixels) {}

    bool devicePixels() const { return devicePixels_; }
    // Where a window over the whole monitor goes, in the toolkit's units.
    QRect WindowArea(QRect monitor) const;
    // A position in a window over a monitor (the window's units, unitPixels
    // screen pixels each) in the monitor's units.
    QPointF MonitorPoint(QPointF position, double unitPixels) const;
    // Whether a window shown over a screen asks for the focus. On Wayland a
    // compositor may move the pointer to the output whose window takes the
    // focus (sway does): of the windows of one overlay only one asks, so that
    // the focus, and the pointer with it, does not go from output to output
    // while the user starts to drag.
    enum class Focus { Take, Leave };
    // Shows a frameless window over the whole of one screen, above every
    // other window; `area` is where it goes where it places itself.
    void ShowOver(QWidget& window, QScreen* screen, QRect area, Focus focus = Focus::Take) const;

  private:
    bool devicePixels_;
};

} // namespace tavrel::ui
