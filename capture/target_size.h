#pragma once

#include "capture/settings.h"

#include <optional>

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

} // namespace tavrel::capture
