#include "imaging/resample.h"

#include <string_view>
#include <vector>

namespace tavrel::imaging {
namespace {

// Scales by sampling, with pixel centres aligned: target pixel x shows the
// source at (x + 0.5) / scale − 0.5. libvips' nearest-neighbour interpolator
// rounds down where the others centre on whole coordinates, hence the two
// input offsets. Edges repeat outwards instead of fading to black.
vips::VImage Sample(const vips::VImage& in, int width, int height, const char* interpolator) {
    const double sx = static_cast<double>(width) / in.width();
    const double sy = static_cast<double>(height) / in.height();
    const bool nearest = std::string_view(interpolator) == "nearest";
    const double inputOffset = nearest ? 0.0 : 0.5;
    return in.affine({sx, 0.0, 0.0, sy},
                     vips::VImage::option()
                         ->set("interpolate", vips::VInterpolate::new_from_name(interpolator))
                         ->set("oarea", std::vector<int>{0, 0, width, height})
                         ->set("idx", inputOffset)
                         ->set("idy", inputOffset)
                         ->set("odx", -0.5)
                         ->set("ody", -0.5)
                         ->set("extend", VIPS_EXTEND_COPY));
}

// Shrinks along an axis with the kernel stretched over the shrink factor, so
// every source pixel contributes; grows by sampling, where nothing is lost.
vips::VImage Filtered(vips::VImage image, int width, int height, VipsKernel kernel,
                      const char* interpolator) {
    if (width < image.width()) {
        image = image.reduceh(static_cast<double>(image.width()) / width,
                              vips::VImage::option()->set("kernel", kernel));
    } else if (width > image.width()) {
        image = Sample(image, width, image.height(), interpolator);
    }
    if (height < image.height()) {
        image = image.reducev(static_cast<double>(image.height()) / height,
                              vips::VImage::option()->set("kernel", kernel));
    } else if (height > image.height()) {
        image = Sample(image, image.width(), height, interpolator);
    }
    return image;
}

} // namespace

vips::VImage Resample(const vips::VImage& in, int width, int height, InterpolationMode mode) {
    if (width == in.width() && height == in.height()) {
        return in;
    }
    switch (mode) {
    case InterpolationMode::NearestNeighbor:
        return Sample(in, width, height, "nearest");
    case InterpolationMode::Bicubic:
        return Sample(in, width, height, "bicubic");
    case InterpolationMode::HighQualityBilinear:
        return Filtered(in, width, height, VIPS_KERNEL_LINEAR, "bilinear");
    case InterpolationMode::HighQuality:
    case InterpolationMode::HighQualityBicubic:
        return Filtered(in, width, height, VIPS_KERNEL_CUBIC, "bicubic");
    case InterpolationMode::Default:
    case InterpolationMode::LowQuality:
    case InterpolationMode::Bilinear:
        break;
    }
    return Sample(in, width, height, "bilinear");
}

} // namespace tavrel::imaging
