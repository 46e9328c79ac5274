/*
 * Blends a pointer picture into a grabbed 32-bit picture in place: DrawPointer places the
 * pointer's corner from its position, hot spot and the grabbed area's origin, clips the rows and
 * columns to the picture, and calls Over for each colour byte of each covered pixel. Pictures in
 * any other format, without storage, or with too short a pointer pixel list are left untouched.
 */
#include "capture/pointer_drawing.h"

#include <algorithm>
#include <cstdint>

namespace tavrel::capture {
namespace {

// source + target × (1 − alpha), for one colour of a premultiplied source.
std::uint8_t Over(std::uint32_t source, std::uint32_t alpha, std::uint8_t target) {
    // Adding 127 before dividing rounds to nearest: target 200 under alpha 128 keeps (25400 + 127)
    // / 255 = 100, and a source byte of 60 then gives 160. The clamp holds the sum to a byte if a
    // source byte exceeds its alpha.
    const std::uint32_t kept = (target * (255 - alpha) + 127) / 255;
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, source + kept));
}

} // namespace

void DrawPointer(platform::GrabbedPixels& pixels, platform::Rect area,
                 const platform::PointerImage& pointer) {
    if (pixels.format != platform::PixelFormat::Bgrx32 || !pixels.storage || pointer.width <= 0 ||
        pointer.height <= 0 ||
        pointer.argb.size() < static_cast<std::size_t>(pointer.width) * pointer.height) {
        return;
    }
    // The pointer picture's corner in the picture's pixels.
    const long long left = static_cast<long long>(pointer.position.x) - pointer.hotSpot.x - area.x;
    // Sums run in long long so that large coordinates cannot overflow int; a pointer wholly
    // outside the picture leaves toRow at or below fromRow, and the loops then never run.
    const long long top = static_cast<long long>(pointer.position.y) - pointer.hotSpot.y - area.y;
    const long long fromRow = std::max<long long>(0, -top);
    const long long toRow = std::min<long long>(pointer.height, pixels.height - top);
    const long long fromColumn = std::max<long long>(0, -left);
    const long long toColumn = std::min<long long>(pointer.width, pixels.width - left);
    std::uint8_t* data = pixels.storage->data();
    for (long long row = fromRow; row < toRow; ++row) {
        const std::uint32_t* source = pointer.argb.data() + row * pointer.width;
        std::uint8_t* target = data + static_cast<std::size_t>(top + row) * pixels.stride;
        for (long long column = fromColumn; column < toColumn; ++column) {
            const std::uint32_t argb = source[column];
            const std::uint32_t alpha = argb >> 24;
            std::uint8_t* p = target + (left + column) * 4;
            // Bgrx byte order: byte 0 takes the ARGB's lowest byte (blue), byte 2 the red; byte 3,
            // the unused x, is never written.
            p[0] = Over(argb & 0xff, alpha, p[0]);
            p[1] = Over((argb >> 8) & 0xff, alpha, p[1]);
            p[2] = Over((argb >> 16) & 0xff, alpha, p[2]);
        }
    }
}

} // namespace tavrel::capture
