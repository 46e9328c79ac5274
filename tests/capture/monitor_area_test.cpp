/*
 * Tests how a capture area is derived from monitor rectangles. StandardCaptureArea picks a
 * rectangle from the monitor list, an optional pointer position and a choice constant; BoundingBox
 * joins monitors; BlackenOffMonitors turns black the pixels of a grabbed picture that lie on no
 * monitor. Pictures are built by Filled and read back as rows of '#' and '.'.
 */
#include "capture/monitor_area.h"
#include "capture/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::capture {
namespace {

using platform::Point;
using platform::Rect;

// A primary monitor on the right of a smaller one that sits lower, and a
// third one above the primary.
const std::vector<Rect> kMonitors = {
    {1920, 0, 1920, 1080}, // primary
    {0, 300, 1600, 900},
    {1920, -768, 1024, 768},
};

// The first monitor listed acts as the primary. Pointer (1600, 400) is one column past the second
// monitor's last column, 1599, and (100, 100) lies above that monitor's top at 300. Both points
// are on no monitor, so they fall back to the primary, as do an unknown pointer and the unknown
// choice 7. With all monitors chosen, the box spans x from 0 to 3840 and y from -768 to 1080,
// which gives {0, -768, 3840, 1968}. No monitors gives an empty Rect.
TEST(StandardCaptureArea, FollowsTheChoice) {
    struct Case {
        const char* name;
        std::vector<Rect> monitors;
        std::optional<Point> pointer;
        int choice;
        Rect expected;
    };
    const Case cases[] = {
        {"primary", kMonitors, Point{10, 400}, kPrimaryMonitor, {1920, 0, 1920, 1080}},
        {"under the pointer", kMonitors, Point{10, 400}, kMonitorUnderPointer, {0, 300, 1600, 900}},
        {"pointer on the primary",
         kMonitors,
         Point{3839, 1079},
         kMonitorUnderPointer,
         {1920, 0, 1920, 1080}},
        {"pointer above",
         kMonitors,
         Point{1920, -768},
         kMonitorUnderPointer,
         {1920, -768, 1024, 768}},
        {"pointer just past the right edge",
         kMonitors,
         Point{1600, 400},
         kMonitorUnderPointer,
         {1920, 0, 1920, 1080}},
        {"pointer in the gap",
         kMonitors,
         Point{100, 100},
         kMonitorUnderPointer,
         {1920, 0, 1920, 1080}},
        {"pointer unknown", kMonitors, std::nullopt, kMonitorUnderPointer, {1920, 0, 1920, 1080}},
        {"all", kMonitors, std::nullopt, kAllMonitors, {0, -768, 3840, 1968}},
        {"all of one", {{0, 0, 800, 600}}, std::nullopt, kAllMonitors, {0, 0, 800, 600}},
        {"unknown choice", kMonitors, Point{10, 400}, 7, {1920, 0, 1920, 1080}},
        {"no monitors", {}, Point{10, 400}, kAllMonitors, {}},
        {"no monitors, primary", {}, std::nullopt, kPrimaryMonitor, {}},
    };
    // SCOPED_TRACE labels any failure with the case's name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StandardCaptureArea(c.monitors, c.pointer, c.choice), c.expected);
    }
}

// A monitor with zero width and height at (-100, 50) does not stretch the box, and an empty list
// gives a default Rect.
TEST(BoundingBox, LeavesOutEmptyMonitors) {
    EXPECT_EQ(BoundingBox({{-100, 50, 0, 0}, {10, 20, 30, 40}}), (Rect{10, 20, 30, 40}));
    EXPECT_EQ(BoundingBox({}), Rect{});
}

// A picture whose every pixel is 'x' (or 0xAB for 256 colours) and its
// rows as text: '#' where a pixel stayed, '.' where it became black.
struct Picture {
    platform::GrabbedPixels pixels;
    // Only the first byte of each pixel is read. It stays 0xAB unless it was blackened, which
    // writes 0 there in both formats used below.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        const int bytes = platform::BytesPerPixel(pixels.format);
        for (int y = 0; y < pixels.height; ++y) {
            std::string row;
            for (int x = 0; x < pixels.width; ++x) {
                const std::uint8_t* p = pixels.storage->data() + y * pixels.stride + x * bytes;
                row += p[0] == 0 ? '.' : '#';
            }
            rows.push_back(row);
        }
        return rows;
    }
};

// The stride adds padding bytes after each row, and all bytes, padding included, start as 0xAB.
// For example, width 6 in Bgrx32 with padding 4 gives a stride of 28 and 84 bytes for 3 rows.
Picture Filled(int width, int height, platform::PixelFormat format, int padding = 0) {
    Picture picture;
    picture.pixels.width = width;
    picture.pixels.height = height;
    picture.pixels.format = format;
    picture.pixels.stride = width * platform::BytesPerPixel(format) + padding;
    const std::size_t size = static_cast<std::size_t>(picture.pixels.stride) * height;
    picture.pixels.storage = platform::HeapPixelStorage::Allocate(size);
    std::memset(picture.pixels.storage->data(), 0xAB, size);
    return picture;
}

// For "a gap between two", the area starts at (10, 20). The first monitor covers picture columns 0
// to 1 on every row, and the second covers columns 4 to 5 on rows 1 and 2, so row 0 reads
// "##....". For "reaching past", the first monitor ends at x 1 and y 0, and the second starts at
// (3, 1).
TEST(BlackenOffMonitors, OnlyPixelsOnNoMonitorBecomeBlack) {
    struct Case {
        const char* name;
        Rect area;
        std::vector<Rect> monitors;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a gap between two",
         {10, 20, 6, 3},
         {{10, 20, 2, 3}, {14, 21, 2, 2}},
         {"##....", "##..##", "##..##"}},
        {"overlapping monitors", {0, 0, 5, 2}, {{0, 0, 3, 2}, {2, 0, 2, 1}}, {"####.", "###.."}},
        {"monitors reaching past the picture",
         {0, 0, 4, 2},
         {{-5, -5, 7, 6}, {3, 1, 10, 10}},
         {"##..", "...#"}},
        {"no monitor touches it", {0, 0, 3, 1}, {{5, 5, 2, 2}}, {"..."}},
        {"covered", {0, 0, 3, 1}, {{0, 0, 3, 1}}, {"###"}},
    };
    for (const auto format : {platform::PixelFormat::Bgrx32, platform::PixelFormat::Indexed8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (format == platform::PixelFormat::Bgrx32 ? " (32 bits)" : " (8 bits)"));
            // Padding of 4 makes the stride differ from width times bytes per pixel, so row
            // addressing through the stride is exercised.
            Picture picture = Filled(c.area.width, c.area.height, format, 4);
            if (format == platform::PixelFormat::Indexed8) {
                platform::Palette palette;
                // Every entry is grey except entry 0, so index 0 is the only black one and Rows
                // reads it as '.'.
                palette.fill({0x80, 0x80, 0x80});
                palette[0] = {0, 0, 0};
                picture.pixels.palette = palette;
            }
            BlackenOffMonitors(picture.pixels, c.area, c.monitors);
            EXPECT_EQ(picture.Rows(), c.expected);
        }
    }
}

// With only entry 7 black, the off-monitor pixel must become 7 rather than 0, while the on-monitor
// pixel keeps 0xAB.
TEST(BlackenOffMonitors, UsesThePaletteEntryThatShowsBlack) {
    Picture picture = Filled(2, 1, platform::PixelFormat::Indexed8);
    platform::Palette palette;
    palette.fill({0xFF, 0xFF, 0xFF});
    palette[7] = {0, 0, 0};
    picture.pixels.palette = palette;
    BlackenOffMonitors(picture.pixels, {0, 0, 2, 1}, {{0, 0, 1, 1}});
    EXPECT_EQ(picture.pixels.storage->data()[0], 0xAB);
    EXPECT_EQ(picture.pixels.storage->data()[1], 7);
}

} // namespace
} // namespace tavrel::capture
