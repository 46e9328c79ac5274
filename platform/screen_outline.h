#pragma once

#include "platform/geometry.h"

#include <cstdint>

namespace tavrel::platform {

struct OutlineColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const OutlineColour&, const OutlineColour&) = default;
};

// A coloured band around a rectangle of the screen, shown above every window
// to point at one of them. It never takes the pointer: the window under the
// pointer stays the one beneath it.
class ScreenOutline {
  public:
    virtual ~ScreenOutline() = default;

    // Frames `rect` (root coordinates) with a band `width` pixels wide, or
    // moves the frame there. The band lies outside the rectangle wherever the
    // screen has room for it, so it covers none of the rectangle's own pixels;
    // at an edge of the screen it lies inside. False when it cannot be shown.
    virtual bool Show(Rect rect, OutlineColour colour, int width) = 0;
    // Takes the band off the screen. When this returns the server has removed
    // it, so a grab that follows cannot contain it.
    virtual void Hide() = 0;
    virtual bool shown() const = 0;
};

} // namespace tavrel::platform
