/*
 * Tests the X11 grab helpers against a test display server that each test starts itself. The cases
 * cover a framed client window under a window manager, a destroyed window, an 8-bit palette
 * display next to a 24-bit one, and repeated grabs that must not leak. StartDesktop starts the
 * server and opens two connections to it: the X11Scene one creates, paints and destroys windows,
 * and the platform::Display one is what the grab helpers read through. Captured pixels are read
 * back as blue, green, red bytes and compared with Pattern, a colour computed from each
 * coordinate.
 */
#include "capture/grab.h"
#include "platform/x11/x11_display.h"
#include "tests/capture/grab_at_once.h"
#include "tests/platform/process_usage.h"
#include "tests/platform/x11_scene.h"
#include "tests/support/test_display.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tavrel::capture {
namespace {

using platform::PixelFormat;
using platform::Rect;
using test::GrabForegroundWindow;
using test::GrabScreen;
using test::GrabWindow;
using test::GrabWindowArea;
using test::TestDisplay;
using test::X11Scene;

// Background given to client windows at creation; the fixture paints over it with Pattern.
constexpr std::uint32_t kClientColour = 0x336699;

// Assumes 4 bytes per pixel and a row start of y times stride. Bytes 0, 1 and 2 are blue, green
// and red, assembled into 0xRRGGBB with the fourth byte dropped; for example, bytes 0x99, 0x66,
// 0x33 give 0x336699.
std::uint32_t PixelAt(const CapturedPicture& picture, int x, int y) {
    const std::uint8_t* p = picture.data() + static_cast<std::size_t>(y) * picture.stride() + 4 * x;
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16;
}

// Red is x*3, green is y*5 and blue is x^y, each cut to a byte, so the colour changes with
// position. For example, Pattern(1, 2) is red 3, green 10 and blue 3, which gives 0x030A03. It is
// also handed straight to Paint as the colour of each pixel.
std::uint32_t Pattern(int x, int y) {
    return (static_cast<std::uint32_t>(x * 3) & 0xff) << 16 |
           (static_cast<std::uint32_t>(y * 5) & 0xff) << 8 |
           (static_cast<std::uint32_t>(x ^ y) & 0xff);
}

// Members are destroyed in reverse order of declaration, so both connections close before the
// server they talk to is stopped.
struct Desktop {
    std::unique_ptr<TestDisplay> server;
    std::unique_ptr<X11Scene> scene;
    std::unique_ptr<platform::Display> display;
};

// If the server fails to start, scene and display stay null; every caller asserts on them, so the
// test fails instead of dereferencing null.
Desktop StartDesktop(const TestDisplay::Options& options) {
    Desktop desktop;
    desktop.server = TestDisplay::Start(options);
    if (desktop.server) {
        desktop.scene = X11Scene::Connect(desktop.server->name());
        desktop.display = platform::ConnectDisplay(desktop.server->name());
    }
    return desktop;
}

class FramedWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        // The window manager gives the client a frame, which the framed tests measure.
        desktop_ = StartDesktop({.width = 800, .height = 600, .windowManager = true});
        ASSERT_TRUE(desktop_.scene && desktop_.display);
        client_ = desktop_.scene->CreateWindow(
            {.rect = {100, 50, 320, 240}, .background = kClientColour});
        // Yields the frame's extents once they are known, or nothing; the fixture stops on
        // nothing.
        auto extents = desktop_.scene->WaitForFrame(client_);
        ASSERT_TRUE(extents);
        extents_ = *extents;
        // A positive top extent means there is a title bar, which the title-bar pixel check below
        // relies on.
        ASSERT_GT(extents_.top, 0) << "openbox draws a title bar";
        // Overwrites the whole client area, so client pixel (x, y) holds Pattern(x, y).
        desktop_.scene->Paint(client_, {0, 0, 320, 240}, Pattern);
    }

    Desktop desktop_;
    xcb_window_t client_ = XCB_NONE;
    X11Scene::FrameExtents extents_;
};

// A window grab includes the frame, so the client's origin sits at (left, top) inside the picture.
TEST_F(FramedWindowTest, WindowComesWithItsFrame) {
    const CapturedPicturePtr picture = GrabWindow(*desktop_.display, client_);
    ASSERT_EQ(picture->width(), 320 + extents_.left + extents_.right);
    ASSERT_EQ(picture->height(), 240 + extents_.top + extents_.bottom);
    EXPECT_EQ(PixelAt(*picture, extents_.left, extents_.top), Pattern(0, 0));
    EXPECT_EQ(PixelAt(*picture, extents_.left + 319, extents_.top + 239), Pattern(319, 239));
    // The title bar is openbox's, not the client's.
    EXPECT_NE(PixelAt(*picture, picture->width() / 2, extents_.top / 2), Pattern(160, 0));

    // The foreground grab needs the client to be active first, and it is compared only by size
    // with the window grab.
    ASSERT_TRUE(desktop_.scene->WaitForActive(client_));
    const CapturedPicturePtr foreground = GrabForegroundWindow(*desktop_.display);
    EXPECT_EQ(foreground->width(), picture->width());
    EXPECT_EQ(foreground->height(), picture->height());
}

// With the client flag true, (10, 20) counts from the client's corner, so pixel (x, y) of the 40 ×
// 30 grab must be Pattern(10 + x, 20 + y).
TEST_F(FramedWindowTest, ClientFlagCountsFromTheClientCorner) {
    const CapturedPicturePtr client =
        GrabWindowArea(*desktop_.display, client_, true, 10, 20, 40, 30);
    ASSERT_EQ(client->width(), 40);
    ASSERT_EQ(client->height(), 30);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(PixelAt(*client, x, y), Pattern(10 + x, 20 + y)) << x << "," << y;
        }
    }
    // Without the flag the same numbers count from the frame's corner, so the
    // client's picture lies the frame's extents further in.
    const CapturedPicturePtr outer = GrabWindowArea(*desktop_.display, client_, false,
                                                    10 + extents_.left, 20 + extents_.top, 40, 30);
    ASSERT_EQ(outer->width(), 40);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(PixelAt(*outer, x, y), PixelAt(*client, x, y)) << x << "," << y;
        }
    }
}

// Without a window manager there is no active window; the grab still returns an object, and that
// object is empty.
TEST(GrabX11Test, ForegroundWithoutActiveWindowIsEmpty) {
    Desktop desktop = StartDesktop({.width = 320, .height = 240});
    ASSERT_TRUE(desktop.display);
    const CapturedPicturePtr picture = GrabForegroundWindow(*desktop.display);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->empty());
}

// Each grab of a gone window is dereferenced at once, so it must return an empty picture rather
// than null. The final screen grab shows the connection still works after the failed requests.
TEST(GrabX11Test, DestroyedWindowGivesAnEmptyPicture) {
    Desktop desktop = StartDesktop({.width = 320, .height = 240});
    ASSERT_TRUE(desktop.scene && desktop.display);
    const xcb_window_t window = desktop.scene->CreateWindow({.rect = {10, 10, 100, 80}});
    desktop.scene->Destroy(window);
    EXPECT_TRUE(GrabWindow(*desktop.display, window)->empty());
    EXPECT_TRUE(GrabWindowArea(*desktop.display, window, true, 0, 0, 10, 10)->empty());
    EXPECT_TRUE(GrabWindowArea(*desktop.display, window, false, 0, 0, 10, 10)->empty());
    // and the program goes on
    EXPECT_EQ(GrabScreen(*desktop.display)->width(), 320);
}

// The server depth to start with, and whether an indexed picture with a palette is expected at
// that depth.
struct PaletteCase {
    int depth;
    bool palette;
};

// Google Test prints the parameter through this, showing only the depth.
void PrintTo(const PaletteCase& c, std::ostream* out) {
    *out << "depth " << c.depth;
}

class GrabPaletteTest : public testing::TestWithParam<PaletteCase> {};

// At depth 24 the test checks only for Bgrx32 and no palette. At depth 8 it places three allocated
// colours in the first three root pixels. It then expects an Indexed8 grab whose palette matches
// the server's colormap entry by entry, and whose first bytes are those three pixel values.
TEST_P(GrabPaletteTest, PaletteOnlyOnA256ColourDisplay) {
    Desktop desktop = StartDesktop({.width = 320, .height = 240, .depth = GetParam().depth});
    ASSERT_TRUE(desktop.scene && desktop.display);
    X11Scene& scene = *desktop.scene;
    if (!GetParam().palette) {
        const CapturedPicturePtr picture = GrabScreen(*desktop.display);
        EXPECT_EQ(picture->format(), PixelFormat::Bgrx32);
        EXPECT_FALSE(picture->palette());
        return;
    }
    // The low bytes are zero, so shifting each 16-bit channel right by 8 gives an exact 8-bit
    // value; for example, 0xfe00 gives 0xfe.
    const X11Scene::Rgb16 colours[] = {
        {0xff00, 0x8000, 0x0000}, {0x1200, 0x3400, 0x5600}, {0xfe00, 0xdc00, 0xba00}};
    std::uint32_t pixels[3];
    for (int i = 0; i < 3; ++i) {
        // AllocColor yields the colormap index the server picked, which is the pixel value to
        // paint.
        pixels[i] = scene.AllocColor(colours[i]);
    }
    // The lambda ignores y, so root pixel x of row 0 gets pixels[x] for x from 0 to 2.
    scene.Paint(scene.root(), {0, 0, 3, 1}, [&](int x, int) { return pixels[x]; });

    const CapturedPicturePtr picture = GrabScreen(*desktop.display);
    ASSERT_EQ(picture->format(), PixelFormat::Indexed8);
    ASSERT_TRUE(picture->palette());
    const platform::Palette& palette = *picture->palette();
    // The palette must have as many entries as the colormap reports.
    const auto colormap = scene.QueryColors(256);
    ASSERT_EQ(colormap.size(), palette.size());
    for (std::size_t i = 0; i < palette.size(); ++i) {
        EXPECT_EQ(palette[i],
                  (platform::PaletteEntry{static_cast<std::uint8_t>(colormap[i].red >> 8),
                                          static_cast<std::uint8_t>(colormap[i].green >> 8),
                                          static_cast<std::uint8_t>(colormap[i].blue >> 8)}))
            << "entry " << i;
    }
    // Indexed8 data is one byte per pixel, so data()[i] is pixel i of the top row.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(picture->data()[i], pixels[i]);
        EXPECT_EQ(palette[pixels[i]],
                  (platform::PaletteEntry{static_cast<std::uint8_t>(colours[i].red >> 8),
                                          static_cast<std::uint8_t>(colours[i].green >> 8),
                                          static_cast<std::uint8_t>(colours[i].blue >> 8)}));
    }
}

// The cases are named Depth8 and Depth24.
INSTANTIATE_TEST_SUITE_P(Depths, GrabPaletteTest,
                         testing::Values(PaletteCase{8, true}, PaletteCase{24, false}),
                         [](const auto& param) {
                             return "Depth" + std::to_string(param.param.depth);
                         });

// Compares the server resources owned by this process, its shared memory segments and its heap
// after 10 rounds and after a further 1000. Because the baseline is taken after the first rounds,
// allocations made once by the first grabs are not counted.
TEST(GrabX11Test, ManyGrabsHoldNoMoreThanAFew) {
    Desktop desktop = StartDesktop({.width = 640, .height = 480});
    ASSERT_TRUE(desktop.scene && desktop.display);
    // At (600, 400) on a 640 × 480 screen, this window reaches 60 pixels past the right edge and
    // 20 below the bottom, yet its grab must still be 100 wide.
    const xcb_window_t window =
        desktop.scene->CreateWindow({.rect = {600, 400, 100, 100}, .background = kClientColour});
    // Destroyed at once so that each round also takes the failing path.
    const xcb_window_t gone = desktop.scene->CreateWindow({.rect = {0, 0, 10, 10}});
    desktop.scene->Destroy(gone);
    platform::Display& display = *desktop.display;

    // Each round takes every path: the screen, a window half off the screen,
    // a rectangle of the client area, a window that is gone.
    auto grabRounds = [&](int rounds) {
        for (int i = 0; i < rounds; ++i) {
            ASSERT_FALSE(GrabScreen(display)->empty());
            ASSERT_EQ(GrabWindow(display, window)->width(), 100);
            ASSERT_FALSE(GrabWindowArea(display, window, true, 5, 5, 20, 20)->empty());
            ASSERT_TRUE(GrabWindow(display, gone)->empty());
        }
    };
    // The server counts resources per client process, and this id selects ours.
    const pid_t self = ::getpid();
    grabRounds(10);
    display.pointerPosition(); // a round trip: the server has seen everything
    const long long resourcesAfter10 = desktop.scene->ResourcesOfProcess(self);
    const test::ProcessUsage usageAfter10 = test::MeasureProcessUsage();
    // A positive count shows that resources are attributed to this process, so the equality checks
    // below mean something.
    ASSERT_GT(resourcesAfter10, 0);

    grabRounds(1000);
    display.pointerPosition();
    const long long resourcesAfter1000 = desktop.scene->ResourcesOfProcess(self);
    const test::ProcessUsage usageAfter1000 = test::MeasureProcessUsage();

    // Server resources and shared segments must match exactly; only the heap gets 4096 bytes of
    // slack.
    EXPECT_EQ(resourcesAfter1000, resourcesAfter10);
    EXPECT_EQ(usageAfter1000.sharedSegments, usageAfter10.sharedSegments);
    EXPECT_EQ(usageAfter1000.sharedBytes, usageAfter10.sharedBytes);
    // A leak of even the smallest object per grab would show as several
    // kilobytes over a thousand rounds.
    EXPECT_LE(usageAfter1000.heapBytes, usageAfter10.heapBytes + 4096)
        << "heap grew from " << usageAfter10.heapBytes << " to " << usageAfter1000.heapBytes;
}

} // namespace
} // namespace tavrel::capture
