#pragma once

#include <cstdint>
#include <vips/vips8>

namespace tavrel::imaging {

// The resampling modes, numbered like the GDI+ InterpolationMode values that
// the settings store.
enum class InterpolationMode : std::int32_t {
    Default = 0,
    LowQuality = 1,
    HighQuality = 2,
    Bilinear = 3,
    Bicubic = 4,
    NearestNeighbor = 5,
    HighQualityBilinear = 6,
    HighQualityBicubic = 7,
};

// The image scaled to exactly width × height (both at least 1). Nearest
// neighbour, bilinear and bicubic sample the source at each target pixel's
// centre, so shrinking skips pixels; the high-quality modes widen their
// kernel by the shrink factor and so average what they skip.
vips::VImage Resample(const vips::VImage& in, int width, int height, InterpolationMode mode);

} // namespace tavrel::imaging
