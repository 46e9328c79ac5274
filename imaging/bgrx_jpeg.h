#pragma once

#include "capture/captured_picture.h"
#include "imaging/file_sink.h"

namespace tavrel::imaging {

// Whether WriteBgrxJpeg takes the picture: true colour with whole pixels in
// every row.
bool CanWriteBgrxJpeg(const capture::CapturedPicture& picture);

// Writes the picture as JPEG straight from its rows. The file is byte for
// byte the one the library's JPEG saver writes for the same pixels with the
// options Encode gives it (baseline, standard Huffman tables, 4:2:0 below
// quality 90 and 4:4:4 from there, no markers), without first copying the
// pixels into an image of the library: the capture's most common save in
// half the time. False when the encoder refused or a write to the sink
// failed; the sink tells which.
bool WriteBgrxJpeg(const capture::CapturedPicture& picture, int quality, FileSink& sink);

} // namespace tavrel::imaging
