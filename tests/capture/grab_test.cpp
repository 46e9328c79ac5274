#include "capture/grab.h"
#include "platform/fake_display.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tavrel::capture {
namespace {

using platform::FakeDisplay;
using platform::Point;
using platform::Rect;
using platform::WindowId;

constexpr WindowId kTopLevel = 10;
constexpr WindowId kGone = 11;

FakeDisplay MakeDesktop() {
    FakeDisplay display({0, 0, 1920, 1080});
    // Frame at 100, 50 to 740, 530; client area inside a 4 px border and a
    // 26 px title bar.
    display.AddWindow(kTopLevel, {.outer = {100, 50, 640, 480}, .client = {104, 76, 632, 450}});
    return display;
}

// Where on the screen the picture's first pixel came from.
Point SourceOfFirstPixel(const CapturedPicture& picture) {
    const std::uint8_t* p = picture.data();
    if (p == nullptr) {
        ADD_FAILURE() << "no pixels";
        return {-1, -1};
    }
    return FakeDisplay::PositionOf(static_cast<std::uint32_t>(p[0]) |
                                   static_cast<std::uint32_t>(p[1]) << 8 |
                                   static_cast<std::uint32_t>(p[2]) << 16);
}

struct AreaCase {
    const char* what;
    WindowId window;
    bool clientArea;
    int left, top, width, height;
    std::optional<Rect> read; // what the screen is asked for; none: an empty picture
};

TEST(GrabWindowAreaTest, CountsFromTheChosenCorner) {
    const AreaCase cases[] = {
        {"client area", kTopLevel, true, 10, 20, 30, 40, Rect{114, 96, 30, 40}},
        {"whole window", kTopLevel, false, 10, 20, 30, 40, Rect{110, 70, 30, 40}},
        {"past the window's edge", kTopLevel, false, 600, 400, 100, 100, Rect{700, 450, 100, 100}},
        {"negative offset", kTopLevel, true, -4, -26, 5, 5, Rect{100, 50, 5, 5}},
        {"root counts from the screen corner", FakeDisplay::kRoot, true, 7, 9, 3, 3,
         Rect{7, 9, 3, 3}},
        {"vanished window", kGone, false, 0, 0, 10, 10, std::nullopt},
        {"no window", 0, false, 0, 0, 10, 10, std::nullopt},
        {"zero width", kTopLevel, false, 0, 0, 0, 10, std::nullopt},
        {"negative height", kTopLevel, false, 0, 0, 10, -1, std::nullopt},
        {"offset beyond int", kTopLevel, false, 2147483600, 0, 10, 10, std::nullopt},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisplay display = MakeDesktop();
        const CapturedPicturePtr picture =
            GrabWindowArea(display, c.window, c.clientArea, c.left, c.top, c.width, c.height);
        ASSERT_NE(picture, nullptr);
        if (!c.read) {
            EXPECT_TRUE(picture->empty());
            EXPECT_EQ(picture->width(), 0);
            EXPECT_TRUE(display.readRequests().empty());
            continue;
        }
        EXPECT_EQ(display.readRequests(), std::vector<Rect>{*c.read});
        ASSERT_EQ(picture->width(), c.width);
        ASSERT_EQ(picture->height(), c.height);
        EXPECT_EQ(SourceOfFirstPixel(*picture), (Point{c.read->x, c.read->y}));
    }
}

TEST(GrabTest, ScreenIsThePrimaryMonitor) {
    FakeDisplay display = MakeDesktop();
    display.SetPrimaryMonitor({1920, 0, 1280, 1024});
    const CapturedPicturePtr picture = GrabScreen(display);
    EXPECT_EQ(display.readRequests(), std::vector<Rect>{(Rect{1920, 0, 1280, 1024})});
    EXPECT_EQ(picture->width(), 1280);
    EXPECT_EQ(picture->height(), 1024);
}

TEST(GrabTest, WindowIncludesItsFrame) {
    FakeDisplay display = MakeDesktop();
    const CapturedPicturePtr picture = GrabWindow(display, kTopLevel);
    EXPECT_EQ(display.readRequests(), std::vector<Rect>{(Rect{100, 50, 640, 480})});
    EXPECT_EQ(picture->width(), 640);
    EXPECT_EQ(picture->height(), 480);
    EXPECT_EQ(SourceOfFirstPixel(*picture), (Point{100, 50}));
}

TEST(GrabTest, ForegroundWindow) {
    FakeDisplay display = MakeDesktop();
    const CapturedPicturePtr none = GrabForegroundWindow(display);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(none->data(), nullptr);

    display.SetActiveWindow(kTopLevel);
    const CapturedPicturePtr active = GrabForegroundWindow(display);
    EXPECT_EQ(active->width(), 640);
    EXPECT_EQ(active->height(), 480);

    display.SetActiveWindow(kGone);
    EXPECT_TRUE(GrabForegroundWindow(display)->empty());
}

TEST(GrabTest, PaletteTravelsWithThePicture) {
    FakeDisplay display = MakeDesktop();
    platform::Palette palette{};
    palette[3] = {10, 20, 30};
    display.SetPalette(palette);
    const CapturedPicturePtr picture = GrabWindowArea(display, kTopLevel, false, 0, 0, 8, 8);
    EXPECT_EQ(picture->format(), platform::PixelFormat::Indexed8);
    ASSERT_TRUE(picture->palette());
    EXPECT_EQ((*picture->palette())[3], (platform::PaletteEntry{10, 20, 30}));
}

TEST(GrabTest, WrappedPixelsWithoutMemoryMakeAnEmptyPicture) {
    platform::GrabbedPixels pixels;
    pixels.width = 10;
    pixels.height = 10;
    const CapturedPicturePtr picture = WrapBitmapAsPicture(std::move(pixels));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->empty());
}

} // namespace
} // namespace tavrel::capture
