/*
 * Tests the two functions that turn a drag into a rectangle and cut that rectangle out of a
 * captured picture, with no display. DraggedRectangle takes both end points and the picture size.
 * CutPicture takes a picture and a rectangle, clips the rectangle to the picture, and copies the
 * rows using each side's own stride, keeping the pixel format and any palette.
 */
#include "triggers/region_cut.h"

#include <gtest/gtest.h>

namespace tavrel::triggers {
namespace {

using platform::Rect;

TEST(DraggedRectangle, CoversFromTheSmallerUpToTheLargerCoordinate) {
    struct Case {
        double ax, ay, x, y;
        Rect expected;
    };
    // Rounding example: 10.5 goes to 10 and 13.5 to 14, so the width is 4; 2.5 goes to 2 and 3.5
    // to 4, so the height is 2. Clamping example: x runs from 0 to 50 and y from 60 to the bottom
    // at 100, giving 50 × 40.
    const Case cases[] = {
        {10, 20, 20, 35, {10, 20, 10, 15}},
        {20, 35, 10, 20, {10, 20, 10, 15}},    // the other way round
        {20, 20, 10, 35, {10, 20, 10, 15}},    // towards the bottom left
        {30, 30, 30, 30, {30, 30, 0, 0}},      // a click without movement
        {10.5, 2.5, 13.5, 3.5, {10, 2, 4, 2}}, // halves to the even neighbour
        {50, 60, -40, 900, {0, 60, 50, 40}},   // kept on the 100 × 100 picture
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DraggedRectangle(c.ax, c.ay, c.x, c.y, 100, 100), c.expected)
            << c.ax << "," << c.ay << " to " << c.x << "," << c.y;
    }
}

capture::CapturedPicture Numbered(int width, int height, platform::PixelFormat format) {
    platform::GrabbedPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.format = format;
    const int bytes = platform::BytesPerPixel(format);
    // Eight spare bytes per row, so a cut that stepped by width times bytes per pixel would read
    // the wrong rows.
    pixels.stride = width * bytes + 8; // rows padded, as the server pads them
    pixels.storage =
        platform::HeapPixelStorage::Allocate(static_cast<std::size_t>(pixels.stride) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width * bytes; ++x) {
            // Each byte gets y * 16 + x, truncated to a byte, so the bytes at one position differ
            // from row to row.
            pixels.storage->data()[y * pixels.stride + x] = static_cast<std::uint8_t>(y * 16 + x);
        }
    }
    if (format == platform::PixelFormat::Indexed8) {
        pixels.palette = platform::Palette{};
        (*pixels.palette)[7] = {1, 2, 3};
    }
    return capture::CapturedPicture(std::move(pixels));
}

TEST(CutPicture, CopiesTheRectangleWithThePalette) {
    for (const auto format : {platform::PixelFormat::Bgrx32, platform::PixelFormat::Indexed8}) {
        const capture::CapturedPicture picture = Numbered(6, 5, format);
        const int bytes = platform::BytesPerPixel(format);
        const auto cut = CutPicture(picture, {2, 1, 3, 2});
        ASSERT_EQ(cut->width(), 3);
        ASSERT_EQ(cut->height(), 2);
        EXPECT_EQ(cut->format(), format);
        for (int y = 0; y < 2; ++y) {
            // Byte for byte, cut row y must match source row y + 1 starting at byte 2 * bytes,
            // each side stepping by its own stride.
            for (int x = 0; x < 3 * bytes; ++x) {
                EXPECT_EQ(cut->data()[y * cut->stride() + x],
                          picture.data()[(y + 1) * picture.stride() + 2 * bytes + x]);
            }
        }
        EXPECT_EQ(cut->palette().has_value(), format == platform::PixelFormat::Indexed8);
        if (cut->palette()) {
            EXPECT_EQ((*cut->palette())[7], (platform::PaletteEntry{1, 2, 3}));
        }
    }
}

TEST(CutPicture, KeepsOnlyWhatLiesOnThePicture) {
    const capture::CapturedPicture picture = Numbered(6, 5, platform::PixelFormat::Bgrx32);
    // On the 6 × 5 picture, the rectangle from 4,3 is clipped to columns 4 and 5 and rows 3 and 4.
    const auto cut = CutPicture(picture, {4, 3, 10, 10});
    EXPECT_EQ(cut->width(), 2);
    EXPECT_EQ(cut->height(), 2);
    // These have no area, start past the right edge, or end at the top-left corner; each leaves
    // nothing.
    for (const Rect empty : {Rect{3, 3, 0, 0}, Rect{6, 0, 4, 4}, Rect{-5, -5, 5, 5}}) {
        EXPECT_TRUE(CutPicture(picture, empty)->empty());
    }
    EXPECT_TRUE(CutPicture(capture::CapturedPicture(), {0, 0, 3, 3})->empty());
}

} // namespace
} // namespace tavrel::triggers
