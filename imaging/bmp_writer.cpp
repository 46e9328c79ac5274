/*
 * Writes a VImage as an uncompressed 24-bit BMP to a FileSink. It first builds the whole 54-byte
 * header in a stack array, then produces pixel rows from the last image row upwards in strips of
 * 64. Only each strip's rows are computed from the libvips region before they are swapped to B, G,
 * R and written. Any failed write, and an image too big for the header's 32-bit sizes, ends in
 * vips::VError, which callers catch like libvips's own failures.
 */
#include "imaging/bmp_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tavrel::imaging {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
// 96 dots per inch in pixels per metre.
constexpr std::int32_t kPixelsPerMetre = 3780;
// Rows computed and written at a time.
constexpr int kStripRows = 64;

// Little-endian, as BMP headers require; out advances past the bytes written.
void Put16(std::uint8_t*& out, std::uint32_t value) {
    *out++ = static_cast<std::uint8_t>(value);
    *out++ = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t*& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Turns a sink failure into the same exception type libvips throws.
void WriteOrThrow(FileSink& sink, const void* data, std::size_t size) {
    if (!sink.Write(data, size)) {
        throw vips::VError("bmp: write failed");
    }
}

} // namespace

void WriteBmp(const vips::VImage& image, FileSink& sink) {
    const int width = image.width();
    const int height = image.height();
    // Each row of 3 bytes per pixel is rounded up to a multiple of 4: width 5 gives 15 bytes,
    // stored as 16.
    const std::size_t rowSize = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    const std::size_t pixelBytes = rowSize * static_cast<std::size_t>(height);
    // The file-size field holds the 54 header bytes plus the pixels, so the pixels must leave room
    // for the header under 2^32.
    if (pixelBytes > UINT32_MAX - kFileHeaderSize - kInfoHeaderSize) {
        throw vips::VError("bmp: image too large");
    }

    std::array<std::uint8_t, kFileHeaderSize + kInfoHeaderSize> header{};
    std::uint8_t* out = header.data();
    *out++ = 'B';
    *out++ = 'M';
    // Offset 2: the total file size; offset 10 below holds 54, where the pixels start.
    Put32(out, static_cast<std::uint32_t>(header.size() + pixelBytes));
    Put32(out, 0); // reserved
    Put32(out, static_cast<std::uint32_t>(header.size()));
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height)); // positive: rows run bottom-up
    Put16(out, 1);                                  // planes
    Put16(out, 24);                                 // bits per pixel
    Put32(out, 0);                                  // BI_RGB, no compression
    Put32(out, static_cast<std::uint32_t>(pixelBytes));
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 0); // colours used
    Put32(out, 0); // important colours
    WriteOrThrow(sink, header.data(), header.size());

    // Strips from the bottom up, so that a resized image is computed piece
    // by piece instead of all at once.
    vips::VRegion region = image.region();
    // Zero-filled once; the padding bytes after each row are never written over, so they stay zero
    // in every strip.
    std::vector<std::uint8_t> strip(rowSize * kStripRows, 0);
    // With height 100, the first strip covers rows 99 down to 36 and the second rows 35 down to 0.
    for (int bottom = height; bottom > 0; bottom -= kStripRows) {
        const int top = std::max(0, bottom - kStripRows);
        region.prepare(0, top, width, bottom - top);
        std::uint8_t* row = strip.data();
        for (int y = bottom - 1; y >= top; --y, row += rowSize) {
            const std::uint8_t* in = region.addr(0, y);
            std::uint8_t* px = row;
            // Swaps the three input bytes, assumed R, G, B, into BMP's B, G, R order.
            for (int x = 0; x < width; ++x, in += 3, px += 3) {
                px[0] = in[2];
                px[1] = in[1];
                px[2] = in[0];
            }
        }
        // Writes only the rows filled: the last strip can be shorter than 64 rows.
        WriteOrThrow(sink, strip.data(), static_cast<std::size_t>(row - strip.data()));
    }
}

} // namespace tavrel::imaging
