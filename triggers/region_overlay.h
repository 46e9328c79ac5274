#pragma once

#include "capture/captured_picture.h"
#include "platform/geometry.h"
#include "ui/widgets/screen_overlay.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace tavrel::platform {
class PointerPositions;
class WindowSystem;
} // namespace tavrel::platform

namespace tavrel::triggers {

// The frozen screen of a region capture: a borderless window over the primary
// monitor (one over each monitor where there are several), above every other
// window, showing the screen as it was when the capture was asked for, one
// frozen pixel on each screen pixel. The user drags a rectangle with the left
// button; it is cut from the frozen picture, so neither the outline nor
// anything that changed since can be in it. Any other button cancels. The
// window destroys itself at the end of either.
class frmRect : public QWidget {
    Q_OBJECT
  public:
    enum class State { Waiting, Dragging, Saving, Closed };

    struct Actions {
        // Saves the rectangle cut from the frozen picture.
        std::function<void(capture::CapturedPicturePtr)> save;
        // Shows the main window.
        std::function<void()> cancel;
    };

    // picture: the frozen screen, read from `monitor` (root coordinates, in
    // screen pixels); placement: how the desktop tells monitors;
    // windowSystem: the one this window is shown on, which may tell the
    // pointer's exact positions.
    frmRect(capture::CapturedPicturePtr picture, platform::Rect monitor,
            ui::ScreenPlacement placement, platform::WindowSystem& windowSystem, Actions actions);
    ~frmRect() override;

    // The picture spans several screens (layout coordinates, the first is
    // this window's; `monitor` is their union): one window shows each
    // screen's part, and a drag may cross from one screen to the next. For
    // desktops that show a window full screen but do not let it span
    // screens (Wayland), and for several monitors on X11.
    void SpanScreens(std::vector<platform::Rect> screens);
    // Places the window over the monitor and shows it on top.
    void ShowOverMonitor();
    State state() const { return state_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    class Part;
    friend class Part;
    // The pointer in pixels of the frozen picture (screen pixels, also when
    // the toolkit scales the interface).
    QPointF PicturePoint(const QMouseEvent* event) const;
    // A point of a screen's window (its own units, unitPixels screen pixels
    // each) in pixels of the picture.
    QPointF PicturePoint(const platform::Rect& screen, QPointF position, qreal unitPixels) const;
    // Where the window over a screen goes, in the toolkit's units.
    QRect WindowArea(const platform::Rect& screen) const;
    // Pixels of the picture per layout unit, where it spans screens.
    double scale() const;
    void Pressed(Qt::MouseButton button, QPointF point);
    void Moved(Qt::MouseButtons buttons, QPointF point);
    void Released(Qt::MouseButton button, QPointF point);
    // Paints one screen's part of the picture and of the outline into a
    // window over that screen.
    void PaintScreen(QPainter& painter, const platform::Rect& screen, QSize window) const;
    void Repaint(const QRect& outlineArea);
    void HideAll();
    // The part of the window to repaint for an outline, in the toolkit's units.
    QRect OutlineArea() const;
    void Cancel();
    void Finish(QPointF release);

    capture::CapturedPicturePtr picture_;
    QImage frozen_;
    platform::Rect monitor_;
    ui::ScreenPlacement placement_;
    platform::WindowSystem& windowSystem_;
    Actions actions_;
    std::unique_ptr<platform::PointerPositions> positions_; // null where none are told
    std::vector<platform::Rect> screens_;
    std::vector<std::unique_ptr<QWidget>> parts_;
    State state_ = State::Waiting;
    double anchorX = 0;
    double anchorY = 0;
    double currentX = 0;
    double currentY = 0;
};

} // namespace tavrel::triggers
