/*
 * Reads and writes the two 32-bit BMP forms the header describes, reading and appending
 * little-endian 16- and 32-bit fields at fixed offsets. ParseBmp32Header checks the file and info
 * headers field by field and returns the size, row order and pixel offset without reading pixel
 * data. EncodeBmp32 writes a header, then the caller's top-down rows in reverse, so the stored
 * file runs bottom-up.
 */
#include "ui/bmp32.h"

#include <cstdint>

namespace tavrel::ui {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;
constexpr std::uint32_t kNoCompression = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kRedMask = 0x00FF0000;
constexpr std::uint32_t kGreenMask = 0x0000FF00;
constexpr std::uint32_t kBlueMask = 0x000000FF;
constexpr std::uint32_t kAlphaMask = 0xFF000000;
// The most head a caller must supply is the 14-byte file header plus the 124-byte version 5
// header, 138 bytes.
static_assert(kBmp32LongestHeader == kFileHeaderSize + kV5HeaderSize);
// "sRGB" as the version 4 header spells its colour space.
constexpr std::uint32_t kSrgbSpace = 0x73524742;
// 96 dots per inch in pixels per metre.
constexpr std::uint32_t kPixelsPerMetre = 3780;
// Larger sides are refused, so that sizes cannot overflow.
constexpr std::int64_t kMaxSide = 1 << 15;

std::uint32_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8;
}

std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
    // Low half first: bytes 78 56 34 12 give 0x12345678.
    return Get16(b, at) | Get16(b, at + 2) << 16;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

std::optional<Bmp32Layout> ParseBmp32(std::span<const std::uint8_t> file) {
    return ParseBmp32Header(file, file.size());
}

std::optional<Bmp32Layout> ParseBmp32Header(std::span<const std::uint8_t> file,
                                            std::uint64_t fileSize) {
    // A head longer than the file it claims to start cannot belong to it.
    if (fileSize < file.size()) {
        return std::nullopt;
    }
    // 54 bytes, the file header and the plain info header, are the least every accepted form has.
    if (file.size() < kFileHeaderSize + kInfoHeaderSize || file[0] != 'B' || file[1] != 'M') {
        return std::nullopt;
    }
    const std::uint32_t pixelOffset = Get32(file, 10);
    const std::uint32_t headerSize = Get32(file, 14);
    if (headerSize != kInfoHeaderSize && headerSize != kV4HeaderSize &&
        headerSize != kV5HeaderSize) {
        return std::nullopt;
    }
    // The whole header must be in the bytes given, and the pixels may not start inside it.
    if (file.size() < kFileHeaderSize + headerSize || pixelOffset < kFileHeaderSize + headerSize) {
        return std::nullopt;
    }
    const auto width = static_cast<std::int32_t>(Get32(file, 18));
    const auto storedHeight = static_cast<std::int32_t>(Get32(file, 22));
    // A negative stored height means rows run top-down; widening to 64 bits keeps the negation of
    // INT32_MIN from overflowing, and kMaxSide then refuses it.
    const std::int64_t height = storedHeight < 0 ? -std::int64_t{storedHeight} : storedHeight;
    // Offsets 26 and 28 hold planes and bits per pixel; only one plane of 32 bits passes.
    if (Get16(file, 26) != 1 || Get16(file, 28) != 32 || width <= 0 || width > kMaxSide ||
        height == 0 || height > kMaxSide) {
        return std::nullopt;
    }

    Bmp32Layout layout;
    const std::uint32_t compression = Get32(file, 30);
    // Bit fields only with a header that holds the masks, no compression only
    // with the plain header: readers differ on the other combinations.
    if (compression == kBitFields && headerSize >= kV4HeaderSize) {
        // Offsets 54 to 69 hold the red, green, blue and alpha masks of the version 4 and 5
        // headers.
        if (Get32(file, 54) != kRedMask || Get32(file, 58) != kGreenMask ||
            Get32(file, 62) != kBlueMask) {
            return std::nullopt;
        }
        const std::uint32_t alphaMask = Get32(file, 66);
        if (alphaMask != kAlphaMask && alphaMask != 0) {
            return std::nullopt;
        }
        layout.alpha = alphaMask == kAlphaMask;
    } else if (compression != kNoCompression || headerSize != kInfoHeaderSize) {
        return std::nullopt;
    }

    // At most 32768 × 4 × 32768 = 2^32 bytes, so the sum with the offset below cannot wrap in 64
    // bits.
    const std::uint64_t pixelBytes =
        std::uint64_t{static_cast<std::uint32_t>(width)} * 4 * static_cast<std::uint64_t>(height);
    // Checked against the whole file size rather than the head, so a caller may pass only the
    // header bytes.
    if (std::uint64_t{pixelOffset} + pixelBytes > fileSize) {
        return std::nullopt;
    }
    layout.width = width;
    layout.height = static_cast<int>(height);
    layout.bottomUp = storedHeight > 0;
    layout.pixelOffset = pixelOffset;
    return layout;
}

std::vector<std::uint8_t> EncodeBmp32(int width, int height, std::span<const std::uint32_t> pixels,
                                      bool alpha) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return {};
    }
    const std::uint32_t headerSize = alpha ? kV4HeaderSize : kInfoHeaderSize;
    const std::uint32_t pixelOffset = kFileHeaderSize + headerSize;
    const std::uint64_t allPixelBytes =
        std::uint64_t{static_cast<std::uint32_t>(width)} * 4 * static_cast<std::uint32_t>(height);
    // The file size field is 32 bits: 32768 × 32768 pixels take exactly 2^32 bytes and are refused
    // here.
    if (allPixelBytes > UINT32_MAX - pixelOffset) {
        return {};
    }
    const auto pixelBytes = static_cast<std::uint32_t>(allPixelBytes);
    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, pixelOffset + pixelBytes);
    Put32(out, 0); // reserved
    Put32(out, pixelOffset);
    Put32(out, headerSize);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height)); // positive: rows run bottom-up
    Put16(out, 1);                                  // planes
    Put16(out, 32);                                 // bits per pixel
    Put32(out, alpha ? kBitFields : kNoCompression);
    Put32(out, pixelBytes);
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 0); // colours used
    Put32(out, 0); // important colours
    // So far 14 + 40 = 54 bytes; the five words bring it to 74, and the zero padding to the pixel
    // offset of 122.
    if (alpha) {
        for (std::uint32_t mask : {kRedMask, kGreenMask, kBlueMask, kAlphaMask, kSrgbSpace}) {
            Put32(out, mask);
        }
        // Colour space end points and gamma, unused with sRGB.
        out.resize(pixelOffset, 0);
    }
    // The height was written positive, so the last input row is stored first.
    for (int y = height - 1; y >= 0; --y) {
        const auto row =
            pixels.subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                           static_cast<std::size_t>(width));
        for (std::uint32_t pixel : row) {
            // Without alpha the unused byte is written as 0xFF, so the picture stays opaque to a
            // reader that takes it as alpha.
            Put32(out, alpha ? pixel : pixel | kAlphaMask);
        }
    }
    return out;
}

} // namespace tavrel::ui
