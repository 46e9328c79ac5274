/*
 * Tests the grab functions against a FakeDisplay, which records each rectangle the screen is asked
 * for and fills each pixel so that PositionOf gives back the screen position it came from. Each
 * case builds a desktop with one framed window and grabs. It then checks which reads were
 * requested, the picture's size and where its first pixel came from. An area that is missing,
 * vanished or has no size must give an empty picture without any read of the screen.
 */
#include "capture/grab.h"
#include "capture/settings.h"
#include "platform/fake_display.h"
#include "tests/capture/grab_at_once.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tavrel::capture {
namespace {

using platform::FakeDisplay;
using platform::Point;
using platform::Rect;
using platform::WindowId;
using test::GrabForegroundWindow;
using test::GrabScreen;
using test::GrabWindow;
using test::GrabWindowArea;

constexpr WindowId kTopLevel = 10;
// kGone is never added to the display, so it stands for a window that no longer exists.
constexpr WindowId kGone = 11;

// Each case calls this for a new display, so readRequests holds only the reads of that case's own
// grab.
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
    // The first three bytes are put together low byte first into one 24-bit value, which
    // PositionOf turns back into screen coordinates.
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

// Worked numbers: the client area starts at 104,76, so an offset of 10,20 reads from 114,96, while
// the whole window starts at 100,50 and reads from 110,70. An offset of -4,-26 from the client
// corner lands on the frame corner 100,50. An area that passes the window's edge is read as asked,
// not clipped.
TEST(GrabWindowAreaTest, CountsFromTheChosenCorner) {
    // In the last case the offset plus the frame's 100 would pass the largest int (2147483647),
    // and the test expects an empty picture with no read.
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
        // For the empty cases the width must also be 0, and no read may have been asked of the
        // screen.
        if (!c.read) {
            EXPECT_TRUE(picture->empty());
            EXPECT_EQ(picture->width(), 0);
            EXPECT_TRUE(display.readRequests().empty());
            continue;
        }
        EXPECT_EQ(display.readRequests(), std::vector<Rect>{*c.read});
        ASSERT_EQ(picture->width(), c.width);
        ASSERT_EQ(picture->height(), c.height);
        // The first pixel coming from the read's corner shows that the pixels were copied from
        // where they were asked, not only that the right rectangle was requested.
        EXPECT_EQ(SourceOfFirstPixel(*picture), (Point{c.read->x, c.read->y}));
    }
}

TEST(GrabTest, ScreenIsThePrimaryMonitor) {
    FakeDisplay display = MakeDesktop();
    // The primary monitor is set away from the origin, at 1920,0, so a grab of the whole desktop
    // or of the first monitor would show in the read request.
    display.SetPrimaryMonitor({1920, 0, 1280, 1024});
    const CapturedPicturePtr picture = GrabScreen(display);
    EXPECT_EQ(display.readRequests(), std::vector<Rect>{(Rect{1920, 0, 1280, 1024})});
    EXPECT_EQ(picture->width(), 1280);
    EXPECT_EQ(picture->height(), 1024);
}

TEST(GrabTest, WindowIncludesItsFrame) {
    FakeDisplay display = MakeDesktop();
    const CapturedPicturePtr picture = GrabWindow(display, kTopLevel);
    // The read covers the outer rectangle, frame and title bar included, not the client area
    // 104,76 632x450.
    EXPECT_EQ(display.readRequests(), std::vector<Rect>{(Rect{100, 50, 640, 480})});
    EXPECT_EQ(picture->width(), 640);
    EXPECT_EQ(picture->height(), 480);
    EXPECT_EQ(SourceOfFirstPixel(*picture), (Point{100, 50}));
}

TEST(GrabTest, ForegroundWindow) {
    FakeDisplay display = MakeDesktop();
    // No window has been made active yet, so the picture is empty and has no pixel memory at all:
    // its data is null.
    const CapturedPicturePtr none = GrabForegroundWindow(display);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(none->data(), nullptr);

    display.SetActiveWindow(kTopLevel);
    const CapturedPicturePtr active = GrabForegroundWindow(display);
    EXPECT_EQ(active->width(), 640);
    EXPECT_EQ(active->height(), 480);

    // An active window that the display does not know gives an empty picture as well.
    display.SetActiveWindow(kGone);
    EXPECT_TRUE(GrabForegroundWindow(display)->empty());
}

TEST(GrabTest, PaletteTravelsWithThePicture) {
    FakeDisplay display = MakeDesktop();
    // Only entry 3 is set and the other entries stay zero; the grab is expected to give an
    // Indexed8 picture that carries this palette.
    platform::Palette palette{};
    palette[3] = {10, 20, 30};
    display.SetPalette(palette);
    const CapturedPicturePtr picture = GrabWindowArea(display, kTopLevel, false, 0, 0, 8, 8);
    EXPECT_EQ(picture->format(), platform::PixelFormat::Indexed8);
    ASSERT_TRUE(picture->palette());
    EXPECT_EQ((*picture->palette())[3], (platform::PaletteEntry{10, 20, 30}));
}

TEST(GrabStandardTest, ReadsWhatTheChoiceTakes) {
    struct Case {
        const char* what;
        StandardChoice choice;
        WindowId active;
        std::optional<Rect> read; // none: nothing read, an empty picture
    };
    // The primary monitor on the right; the pointer on the left one.
    const std::vector<Rect> monitors = {{1920, 0, 1280, 1024}, {0, 0, 1920, 1080}};
    // The "all" case reads the box around both monitors: 1920 + 1280 = 3200 wide, and 1080 tall,
    // the taller of the two. When activeWindowOnly is set, an active window replaces the monitor
    // choice; with no active window nothing is read.
    const Case cases[] = {
        {"primary", {.monitors = kPrimaryMonitor}, 0, Rect{1920, 0, 1280, 1024}},
        {"under the pointer", {.monitors = kMonitorUnderPointer}, 0, Rect{0, 0, 1920, 1080}},
        {"all", {.monitors = kAllMonitors}, 0, Rect{0, 0, 3200, 1080}},
        {"active window wins",
         {.activeWindowOnly = true, .monitors = kAllMonitors},
         kTopLevel,
         Rect{100, 50, 640, 480}},
        {"no active window", {.activeWindowOnly = true, .monitors = kAllMonitors}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDisplay display = MakeDesktop();
        display.SetMonitors(monitors);
        // The pointer at 300,400 lies on the left monitor, 0,0 1920x1080, so the under-the-pointer
        // case reads that monitor.
        display.SetPointer({300, 400}, FakeDisplay::kRoot);
        display.SetActiveWindow(c.active);
        CapturedPicturePtr picture;
        // GrabStandardThen is called directly here, and the assertion below checks that the
        // callback ran before the call returned.
        GrabStandardThen(display, c.choice, [&](CapturedPicturePtr p) { picture = std::move(p); });
        ASSERT_NE(picture, nullptr);
        if (!c.read) {
            EXPECT_TRUE(picture->empty());
            EXPECT_TRUE(display.readRequests().empty());
            continue;
        }
        EXPECT_EQ(display.readRequests(), std::vector<Rect>{*c.read});
        EXPECT_EQ(picture->width(), c.read->width);
        EXPECT_EQ(picture->height(), c.read->height);
    }
}

// The right monitor is only 1024 tall, so below it, from row 1024 down to row 1079, lies a strip
// that no monitor covers.
TEST(GrabStandardTest, AllMonitorsLeaveWhatLiesBetweenThemBlack) {
    FakeDisplay display({0, 0, 3200, 1080});
    display.SetMonitors({{1920, 0, 1280, 1024}, {0, 0, 1920, 1080}});
    CapturedPicturePtr picture;
    GrabStandardThen(display, {.monitors = kAllMonitors},
                     [&](CapturedPicturePtr p) { picture = std::move(p); });
    ASSERT_EQ(picture->width(), 3200);
    const auto pixel = [&](int x, int y) {
        // Four bytes per pixel, low byte first, put back together into the same 24-bit value that
        // PositionOf reads.
        const std::uint8_t* p = picture->data() + y * picture->stride() + x * 4;
        return static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 |
               p[0];
    };
    EXPECT_EQ(FakeDisplay::PositionOf(pixel(2000, 1023)), (Point{2000, 1023}));
    // The pixel at 2000,1023 is the right monitor's last row and is copied; the pixel just below
    // it lies outside every monitor and must be zero. 1919,1079 is the left monitor's bottom-right
    // corner.
    EXPECT_EQ(pixel(2000, 1024), 0u);
    EXPECT_EQ(FakeDisplay::PositionOf(pixel(1919, 1079)), (Point{1919, 1079}));
}

TEST(GrabStandardTest, PointerIsDrawnOnlyWhenAsked) {
    for (const bool draw : {false, true}) {
        SCOPED_TRACE(draw);
        FakeDisplay display = MakeDesktop();
        display.SetPrimaryMonitor({1920, 0, 1280, 1024});
        display.SetPointerImage(
            platform::PointerImage{.position = {2000, 100},
                                   .hotSpot = {1, 1},
                                   .width = 2,
                                   .height = 2,
                                   .argb = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}});
        CapturedPicturePtr picture;
        GrabStandardThen(display, {.monitors = kPrimaryMonitor, .drawPointer = draw},
                         [&](CapturedPicturePtr p) { picture = std::move(p); });
        // The pointer at 2000,100 less its hot spot 1,1 puts its corner at 1999,99; less the
        // monitor's origin 1920,0 that gives 79,99.
        ASSERT_EQ(picture->width(), 1280);
        // The pointer's corner lands at 79, 99 of the picture.
        const std::uint8_t* p = picture->data() + 99 * picture->stride() + 79 * 4;
        EXPECT_EQ(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF, draw);
    }
}

TEST(GrabTest, WrappedPixelsWithoutMemoryMakeAnEmptyPicture) {
    platform::GrabbedPixels pixels;
    pixels.width = 10;
    pixels.height = 10;
    // The pixels are given a size but no memory; wrapping them must still give a non-null picture,
    // but an empty one.
    const CapturedPicturePtr picture = WrapBitmapAsPicture(std::move(pixels));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->empty());
}

} // namespace
} // namespace tavrel::capture
