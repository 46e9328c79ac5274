#pragma once

#include "platform/geometry.h"

#include <cstdint>
#include <vector>

namespace tavrel::platform {

// The pointer's picture as the display shows it now.
struct PointerImage {
    Point position; // where the hot spot is, in root coordinates
    Point hotSpot;  // the hot spot inside the picture
    int width = 0;
    int height = 0;
    // Row by row, 0xAARRGGBB with each colour already multiplied by alpha.
    std::vector<std::uint32_t> argb;
};

} // namespace tavrel::platform
