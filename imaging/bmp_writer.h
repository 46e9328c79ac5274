#pragma once

#include "imaging/file_sink.h"

#include <vips/vips8>

namespace tavrel::imaging {

// Writes an 8-bit sRGB image as a classic BMP: a 14-byte file header, the
// 40-byte BITMAPINFOHEADER, 24-bit rows bottom-up, padded to 4 bytes. Every
// reader understands it, and it needs no image library to produce. Throws
// vips::VError when the pixels or the sink fail.
void WriteBmp(const vips::VImage& image, FileSink& sink);

} // namespace tavrel::imaging
