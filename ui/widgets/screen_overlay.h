#pragma once

#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

namespace tavrel::ui {

// Shows a frameless window over the whole of one screen, above every other
// window. On X11 the window places itself (it bypasses the window manager),
// so `area` is where it goes. A Wayland window cannot place itself: it is
// shown full screen on that screen, which the compositor sizes.
void ShowOverScreen(QWidget& window, QScreen* screen, QRect area);

// The toolkit's screen that starts at `corner` (the primary screen where
// none does). The toolkit keeps a screen's corner in screen pixels and scales
// only what lies inside, so a corner is found on every platform.
QScreen* ScreenAt(QPoint corner);

// True where windows are shown full screen by the compositor rather than
// placed (Wayland).
bool ScreensPlacedByCompositor();

} // namespace tavrel::ui
