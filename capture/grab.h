#pragma once

#include "capture/captured_picture.h"
#include "platform/display.h"

#include <functional>
#include <vector>

namespace tavrel::capture {

// Every grab hands `done` a picture, never null: an empty one (0 × 0) when the
// window is gone or the screen cannot be read. Pixels are what the screen
// shows, so windows lying over the grabbed one show in the picture, and what
// lies outside the screen is black. done runs once, at once or later, as
// Display::readScreenThen says; where the grab needs no pixels (no window) it
// runs at once. Where and how big the window is is asked at once.
using PictureDone = std::function<void(CapturedPicturePtr)>;

// A width × height rectangle of a window. With clientArea, left and top count
// from the corner of the window's own (client) area; otherwise from the outer
// corner of its frame.
void GrabWindowAreaThen(platform::Display& display, platform::WindowId window, bool clientArea,
                        int left, int top, int width, int height, PictureDone done);

// The primary monitor.
void GrabScreenThen(platform::Display& display, PictureDone done);

// The whole window, frame included.
void GrabWindowThen(platform::Display& display, platform::WindowId window, PictureDone done);

// The active window, frame included; empty when no window is active.
void GrabForegroundWindowThen(platform::Display& display, PictureDone done);

// What a standard capture takes.
struct StandardChoice {
    // The active window, frame included; the monitors are then not asked.
    bool activeWindowOnly = false;
    int monitors = 0; // a MonitorChoice
    // The pointer drawn into the picture at its place.
    bool drawPointer = false;
};

// The picture of a standard capture, handed to `done` once read, which may be
// later (see Display::readScreenThen). Where all monitors are taken, what
// lies between them is black.
void GrabStandardThen(platform::Display& display, const StandardChoice& choice, PictureDone done);
// A rectangle of the screen (root coordinates), handed to `done` once read.
void GrabAreaThen(platform::Display& display, platform::Rect area, PictureDone done);
// The smallest rectangle that holds the monitors, what lies on none of them
// black, handed to `done` once read.
void GrabMonitorsThen(platform::Display& display, std::vector<platform::Rect> monitors,
                      PictureDone done);

// A picture that owns the pixels (and palette) given.
CapturedPicturePtr WrapBitmapAsPicture(platform::GrabbedPixels pixels);

} // namespace tavrel::capture
