// Feeds arbitrary bytes to the 32-bit bitmap layout reader, which theme
// pictures from any source pass through, and checks that every layout it
// accepts lies inside the bytes it was given.
#include "ui/bmp32.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto layout = tavrel::ui::ParseBmp32(std::span<const std::uint8_t>(data, size));
    if (!layout) {
        return 0;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(layout->width) * 4;
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(layout->height);
    if (layout->width <= 0 || layout->height <= 0 || layout->pixelOffset > size ||
        pixelBytes > size - layout->pixelOffset) {
        __builtin_trap();
    }
    // Touch the first and the last pixel, so that the sanitizer sees any read
    // outside the input.
    volatile std::uint8_t first = data[layout->pixelOffset];
    volatile std::uint8_t last = data[layout->pixelOffset + pixelBytes - 1];
    (void)first;
    (void)last;
    return 0;
}
