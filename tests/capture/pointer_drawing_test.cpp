/*
 * Tests DrawPointer, which draws a pointer image of premultiplied ARGB over a 32-bit grabbed
 * picture, given the root rectangle the picture was read from. The cases check where the hot spot
 * lands, cutting at the picture's edges, alpha blending, row padding left intact, and a 256-colour
 * picture left alone. Plain builds the pictures, At reads one pixel and Letters turns the whole
 * picture into rows of letters.
 */
#include "capture/pointer_drawing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tavrel::capture {
namespace {

using platform::GrabbedPixels;
using platform::PointerImage;
using platform::Rect;

// A 32-bit picture of one colour (0xRRGGBB), each row padded by 8 bytes that
// must stay untouched.
GrabbedPixels Plain(int width, int height, std::uint32_t rgb) {
    // The whole buffer is set to 0x5A first, so only the padding keeps that value; each pixel is
    // then written as blue, green, red and a zero fourth byte.
    GrabbedPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.stride = width * 4 + 8;
    pixels.storage =
        platform::HeapPixelStorage::Allocate(static_cast<std::size_t>(pixels.stride) * height);
    std::memset(pixels.storage->data(), 0x5A, static_cast<std::size_t>(pixels.stride) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = pixels.storage->data() + y * pixels.stride + x * 4;
            p[0] = rgb & 0xff;
            p[1] = (rgb >> 8) & 0xff;
            p[2] = (rgb >> 16) & 0xff;
            p[3] = 0;
        }
    }
    return pixels;
}

// Reads the layout Plain writes, giving 0xRRGGBB.
std::uint32_t At(const GrabbedPixels& pixels, int x, int y) {
    const std::uint8_t* p = pixels.storage->data() + y * pixels.stride + x * 4;
    return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

// The picture as rows of letters: the letter of each colour in `names`.
std::vector<std::string> Letters(const GrabbedPixels& pixels,
                                 const std::vector<std::pair<std::uint32_t, char>>& names) {
    std::vector<std::string> rows;
    for (int y = 0; y < pixels.height; ++y) {
        std::string row;
        for (int x = 0; x < pixels.width; ++x) {
            // A colour not listed shows as '?'; when several names share a colour, the last one
            // wins.
            char letter = '?';
            for (const auto& [rgb, name] : names) {
                if (At(pixels, x, y) == rgb) {
                    letter = name;
                }
            }
            row += letter;
        }
        rows.push_back(row);
    }
    return rows;
}

// A 2 × 2 pointer: opaque red, then transparent, then half of white, then
// opaque green; hot spot at its second column of the first row.
PointerImage SmallPointer(platform::Point position) {
    // With hot spot (1, 0), the pointer's top-left pixel lies one column left of the position.
    // 0x80808080 is alpha 0x80 with each channel already scaled, so it is half white.
    return {.position = position,
            .hotSpot = {1, 0},
            .width = 2,
            .height = 2,
            .argb = {0xFFFF0000, 0x00000000, 0x80808080, 0xFF00FF00}};
}

// In "inside", the hot spot (102, 201) is picture pixel (2, 1), so the pointer's corner is (1, 1):
// red goes there, the transparent pixel at (2, 1), half white at (1, 2) and green at (2, 2). "Far
// outside" puts coordinates at the limits of int.
TEST(DrawPointer, PlacesTheHotSpotAndCutsAtTheEdges) {
    struct Case {
        const char* name;
        Rect area;               // where the picture was read from
        platform::Point pointer; // the hot spot, root coordinates
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"inside", {100, 200, 4, 3}, {102, 201}, {"....", ".R..", ".hG."}},
        {"top left corner cut", {100, 200, 4, 3}, {100, 199}, {"G...", "....", "...."}},
        {"right edge cut", {100, 200, 4, 3}, {104, 200}, {"...R", "...h", "...."}},
        {"bottom edge cut", {100, 200, 4, 3}, {102, 202}, {"....", "....", ".R.."}},
        {"wholly outside", {100, 200, 4, 3}, {50, 50}, {"....", "....", "...."}},
        {"far outside", {0, 0, 4, 3}, {2147483647, -2147483647}, {"....", "....", "...."}},
    };
    const std::vector<std::pair<std::uint32_t, char>> names = {
        {0x000000, '.'}, {0xFF0000, 'R'}, {0x00FF00, 'G'}, {0x808080, 'h'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GrabbedPixels pixels = Plain(c.area.width, c.area.height, 0x000000);
        DrawPointer(pixels, c.area, SmallPointer(c.pointer));
        EXPECT_EQ(Letters(pixels, names), c.expected);
        // The 8 padding bytes after each row must still be 0x5A.
        for (int y = 0; y < pixels.height; ++y) {
            const std::uint8_t* pad = pixels.storage->data() + y * pixels.stride + pixels.width * 4;
            EXPECT_EQ(std::string(pad, pad + 8), std::string(8, '\x5A')) << "row " << y;
        }
    }
}

// The expected values match the pointer's channel plus the picture's channel times (255 − alpha) /
// 255, rounded. For example, 0xC8 under alpha 0x40 gives 200 × 191 / 255 ≈ 149.8, so 0x96; for
// half red over blue, blue gives 255 × 127 / 255 = 127, so 0x7F.
TEST(DrawPointer, BlendsByAlpha) {
    struct Case {
        std::uint32_t pointer; // premultiplied
        std::uint32_t below;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0xFF102030, 0xFFFFFF, 0x102030}, // opaque: the pointer
        {0x00000000, 0x405060, 0x405060}, // transparent: the picture
        {0x80800000, 0x0000FF, 0x80007F}, // half red over blue
        {0x80808080, 0xFFFFFF, 0xFFFFFF}, // half white over white stays white
        {0x40000000, 0xC8C8C8, 0x969696}, // a quarter of black darkens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pointer << " over " << c.below);
        GrabbedPixels pixels = Plain(1, 1, c.below);
        DrawPointer(pixels, {0, 0, 1, 1},
                    {.position = {}, .hotSpot = {}, .width = 1, .height = 1, .argb = {c.pointer}});
        EXPECT_EQ(At(pixels, 0, 0), c.expected);
    }
}

// The pointer lies over the picture with its hot spot at (1, 0), yet both bytes are expected to
// stay 0.
TEST(DrawPointer, LeavesAPictureOf256ColoursAlone) {
    GrabbedPixels pixels;
    pixels.width = 2;
    pixels.height = 1;
    pixels.stride = 2;
    pixels.format = platform::PixelFormat::Indexed8;
    pixels.storage = platform::HeapPixelStorage::Allocate(2);
    DrawPointer(pixels, {0, 0, 2, 1}, SmallPointer({1, 0}));
    EXPECT_EQ(pixels.storage->data()[0], 0);
    EXPECT_EQ(pixels.storage->data()[1], 0);
}

} // namespace
} // namespace tavrel::capture
