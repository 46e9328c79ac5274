#pragma once

#include "platform/display.h"

#include <optional>
#include <vector>

// Picking a window on a frozen picture of a screen, where the desktop does
// not tell the program where the pointer is: the rules, without any window.
namespace tavrel::triggers {

// The topmost window at a point; none where no window is.
std::optional<platform::WindowPlace>
WindowAt(const std::vector<platform::WindowPlace>& topmostFirst, platform::Point point);

// A rectangle of the layout in pixels of a picture of `screen` that has
// `scale` pixels per layout unit, clipped to the picture.
platform::Rect PictureRect(platform::Rect layout, platform::Rect screen, double scale);

} // namespace tavrel::triggers
