/*
 * Turns a drag into a pixel rectangle on a picture and copies such a rectangle into a picture of
 * its own. DraggedRectangle rounds and clamps both points onto the picture before ordering them;
 * CutPicture clips the rectangle to the picture and copies it row by row into tightly packed
 * storage.
 */
#include "triggers/region_cut.h"

#include "ui/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrel::triggers {
namespace {

// The size itself is allowed, since rectangles end before their far edge: a drag to the right edge
// keeps the last column. NaN maps to 0.
int OnPicture(double value, int size) {
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int>(ui::RoundHalfEven(std::clamp(value, 0.0, static_cast<double>(size))));
}

} // namespace

platform::Rect DraggedRectangle(double anchorX, double anchorY, double x, double y, int width,
                                int height) {
    const int ax = OnPicture(anchorX, width);
    const int ay = OnPicture(anchorY, height);
    const int bx = OnPicture(x, width);
    const int by = OnPicture(y, height);
    // Anchor 20 and pointer 10 give x 10 and width 10.
    return {std::min(ax, bx), std::min(ay, by), std::abs(ax - bx), std::abs(ay - by)};
}

capture::CapturedPicturePtr CutPicture(const capture::CapturedPicture& picture,
                                       platform::Rect rect) {
    // Clipping example: x −5 with width 20 on a 100-wide picture keeps columns 0 to 14; the sums
    // below run in long long so x + width cannot overflow int.
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    const int right = static_cast<int>(
        std::min<long long>(static_cast<long long>(rect.x) + rect.width, picture.width()));
    const int bottom = static_cast<int>(
        std::min<long long>(static_cast<long long>(rect.y) + rect.height, picture.height()));
    if (rect.empty() || picture.data() == nullptr || right <= left || bottom <= top) {
        return std::make_shared<const capture::CapturedPicture>();
    }
    platform::GrabbedPixels pixels;
    pixels.width = right - left;
    pixels.height = bottom - top;
    pixels.format = picture.format();
    const int bytes = platform::BytesPerPixel(pixels.format);
    // Rows are packed without padding, so the source stride may differ; hence the copy row by row.
    pixels.stride = pixels.width * bytes;
    pixels.storage = platform::HeapPixelStorage::Allocate(static_cast<std::size_t>(pixels.stride) *
                                                          pixels.height);
    if (!pixels.storage) {
        return std::make_shared<const capture::CapturedPicture>();
    }
    pixels.palette = picture.palette();
    for (int row = 0; row < pixels.height; ++row) {
        const std::uint8_t* from = picture.data() +
                                   static_cast<std::size_t>(top + row) * picture.stride() +
                                   static_cast<std::size_t>(left) * bytes;
        std::memcpy(pixels.storage->data() + static_cast<std::size_t>(row) * pixels.stride, from,
                    static_cast<std::size_t>(pixels.stride));
    }
    return std::make_shared<const capture::CapturedPicture>(std::move(pixels));
}

} // namespace tavrel::triggers
