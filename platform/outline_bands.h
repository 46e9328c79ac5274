#pragma once

#include "platform/geometry.h"

#include <array>

namespace tavrel::platform {

// The four bands (top, bottom, left, right) that frame `rect` with a band
// `width` pixels wide on a screen `screen`. Only the part of the rectangle on
// the screen is framed. On each side the band lies outside the rectangle when
// the screen has room for it there, otherwise inside. Bands that would be
// empty come back empty; all four are empty when the rectangle is off the
// screen.
std::array<Rect, 4> OutlineBands(Rect rect, int width, Rect screen);

} // namespace tavrel::platform
