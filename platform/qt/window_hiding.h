#pragma once

class QWidget;

namespace tavrel::platform {

// Hides a shown top-level window and returns once the X server shows
// neither it nor the frame a window manager drew around it, so that a grab
// that follows cannot contain them. The window manager takes the frame away
// in its own time, after the window is gone: waited for, within a bound. On
// Wayland it only hides the window.
void HideFromScreen(QWidget& window);

} // namespace tavrel::platform
