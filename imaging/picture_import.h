#pragma once

#include "capture/captured_picture.h"

#include <vips/vips8>

namespace tavrel::imaging {

// True when the picture has pixels this library can read: true colour, or
// palette indices with their palette.
bool CanImport(const capture::CapturedPicture& picture);

// The picture as 8-bit sRGB in memory that belongs to the returned image, so
// the picture may be released at once. This is the only copy a capture's
// pixels go through before encoding. Throws std::bad_alloc or vips::VError.
vips::VImage ImportPicture(const capture::CapturedPicture& picture);

// What ImportPicture gives for a black picture of this size, in the buffer
// the next import reuses. Fresh memory costs more to touch the first time
// than the copy that fills it: a first capture that finds the buffer touched
// is much faster. Throws std::bad_alloc or vips::VError.
vips::VImage ImportBlackPicture(int width, int height);

// Every image this library makes: 8-bit sRGB at 96 dots per inch, the
// resolution screens are assumed to have.
vips::VImage AsScreenImage(const vips::VImage& rgb);

} // namespace tavrel::imaging
