#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tavrel::ui {

// An uncompressed 32-bit BMP whose rows hold blue, green, red and alpha (or an
// unused byte) in that order: on a little-endian machine each row is already
// the 0xAARRGGBB words a toolkit image keeps, so it can be read with one copy
// per row. The themes that come with the program are stored this way.
struct Bmp32Layout {
    int width = 0;
    int height = 0;
    // Rows are stored from the bottom of the picture up (the usual order).
    bool bottomUp = true;
    // The fourth byte is alpha; otherwise it is unused and the picture opaque.
    bool alpha = false;
    // Where the first stored row begins; rows are width * 4 bytes, unpadded.
    std::size_t pixelOffset = 0;
};

// The layout of a file in one of the two forms above: a BITMAPINFOHEADER with
// no compression, or a version 4 or 5 header with bit fields that name the
// standard byte order, with or without an alpha mask. Empty for any other
// form (palettes, 24 bits, run-length coding, other masks) and for a file
// whose header or pixels do not fit in its bytes.
std::optional<Bmp32Layout> ParseBmp32(std::span<const std::uint8_t> file);

// The same from the start of a file of fileSize bytes, so that the pixels can
// be read straight to where they belong: head needs at most
// kBmp32LongestHeader bytes (fewer when the file is shorter).
std::optional<Bmp32Layout> ParseBmp32Header(std::span<const std::uint8_t> head,
                                            std::uint64_t fileSize);
inline constexpr std::size_t kBmp32LongestHeader = 14 + 124;

// A file of the form ParseBmp32 reads: with alpha, a version 4 header with an
// alpha mask; without, the plain header (and the unused byte written as 0xFF).
// pixels holds the rows from the top, each width 0xAARRGGBB words. Empty
// when the sizes are not positive, too large, or do not match pixels.
std::vector<std::uint8_t> EncodeBmp32(int width, int height, std::span<const std::uint32_t> pixels,
                                      bool alpha);

} // namespace tavrel::ui
