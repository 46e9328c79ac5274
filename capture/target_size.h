#pragma once

#include "capture/settings.h"

#include <optional>
#include <string>

namespace tavrel::capture {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The size a capture of the given size is written at. Without resizing, the
// capture's own size; absolute: the width and height boxes; relative: the
// percent of each side, each taken to the nearest whole number with halves
// to even. None when a box holds no number or the size is not a valid image
// size.
std::optional<Size> TargetSize(Size source, bool resize, const Settings& settings);

// The largest image a capture is written at: 32767 pixels a side, as many
// image tools and Windows bitmaps take, and 128 megapixels in all, where
// Debian's ImageMagick policy stops. Encoding runs on the window's thread: a
// 128-megapixel PNG already takes some fifteen seconds, and a mistyped
// percentage would otherwise ask for gigapixels.
inline constexpr int kLargestSide = 32767;
inline constexpr long long kLargestArea = 128LL * 1024 * 1024;

bool WithinWritableSize(Size size);
// The limits, as a failure status names them.
std::string WritableSizeText();

} // namespace tavrel::capture
