/*
 * Tests X11Display against an X server started through TestDisplay, with X11Scene painting and
 * creating windows over a second connection. Screen reads are checked pixel by pixel at depths 24,
 * 16 and 8, through MIT-SHM and through GetImage, including areas partly or wholly off screen.
 * Further tests cover refused rectangles, pictures that outlive the display, shared segments kept
 * for reuse, monitors set through xrandr, and window geometry, ownership and pointer queries with
 * and without a window manager. Expected values come from what the scene painted or created, not
 * from X11Display itself.
 */
#include "platform/x11/x11_display.h"
#include "tests/platform/process_usage.h"
#include "tests/platform/x11_scene.h"
#include "tests/support/test_display.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrel::platform::x11 {
namespace {

using test::TestDisplay;
using test::X11Scene;

// A colour as three 0..255 channels; the defaulted equality lets EXPECT_EQ compare them and
// PrintTo below shows them on failure.
struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

void PrintTo(const Rgb& c, std::ostream* out) {
    *out << "rgb(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

// The colour a grabbed pixel stands for, whatever the format.
Rgb ColourAt(GrabbedPixels& pixels, int x, int y) {
    // Rows start stride bytes apart, and the stride may exceed width times the pixel size, so the
    // row offset uses the stride rather than the width.
    const std::uint8_t* row = pixels.storage->data() + static_cast<std::size_t>(y) * pixels.stride;
    if (pixels.format == PixelFormat::Indexed8) {
        // For Indexed8 the byte is an index into the palette, which must be present for this
        // lookup.
        const PaletteEntry& e = (*pixels.palette)[row[x]];
        return {e.red, e.green, e.blue};
    }
    // Bgrx32 stores four bytes per pixel in blue, green, red order, the fourth unused here, so red
    // sits at offset 2.
    return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
}

struct Started {
    std::unique_ptr<TestDisplay> server;
    std::unique_ptr<X11Scene> scene;
};

// The scene is connected only when the server started, so callers check scene alone: it is null
// when either step failed.
Started Start(const TestDisplay::Options& options) {
    Started started;
    started.server = TestDisplay::Start(options);
    if (started.server) {
        started.scene = X11Scene::Connect(started.server->name());
    }
    return started;
}

// What each screen depth gets painted with, and the colour that must come
// back: raw values in the server's own format.
std::uint32_t Painted(int depth, int x, int y) {
    switch (depth) {
    case 8:
        // At depth 8 the raw value is a colormap index; for x 2, y 1 it is 2*7 + 1*3 = 17.
        return static_cast<std::uint32_t>(x * 7 + y * 3) & 0xff;
    case 16: {
        // Full and empty channels only: their 8-bit value is not a matter of
        // rounding.
        const int k = (x / 3 + y / 2) % 8;
        // k in 0..7 picks which 5-6-5 fields are all ones: bit 0 red, bit 1 green, bit 2 blue, so
        // k 5 gives 0xf800 | 0x1f = 0xf81f.
        return ((k & 1) ? 0x1fu << 11 : 0) | ((k & 2) ? 0x3fu << 5 : 0) | ((k & 4) ? 0x1fu : 0);
    }
    default:
        // Depth 24 packs red, green and blue bytes; x 10, y 20 gives 0x32, 0x3c, 0x1e, that is
        // 0x323c1e.
        return (static_cast<std::uint32_t>(x * 5) & 0xff) << 16 |
               (static_cast<std::uint32_t>(y * 3) & 0xff) << 8 |
               (static_cast<std::uint32_t>(x + y) & 0xff);
    }
}

// Turns Painted's raw value into the 8-bit colour a read must report for that screen pixel.
Rgb ExpectedColour(int depth, int x, int y, const std::vector<X11Scene::Rgb16>& colormap) {
    const std::uint32_t v = Painted(depth, x, y);
    switch (depth) {
    case 8: {
        // The colormap holds 16-bit channels, so the high byte is kept; it must hold all 256
        // entries, as at() throws for an index past its end.
        const auto& c = colormap.at(v);
        return {c.red >> 8, c.green >> 8, c.blue >> 8};
    }
    case 16:
        // Each field is all ones or zero, so any non-zero field maps to 255 with no rounding; v
        // has only 16 bits, so v >> 11 is the red field alone.
        return {(v >> 11) != 0 ? 255 : 0, ((v >> 5) & 0x3f) != 0 ? 255 : 0,
                (v & 0x1f) != 0 ? 255 : 0};
    default:
        return {static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xff),
                static_cast<int>(v & 0xff)};
    }
}

// One screen depth, and whether X11Display is told to read through MIT-SHM or plain GetImage.
struct ScreenCase {
    int depth;
    bool sharedMemory;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
    *out << "depth " << c.depth << (c.sharedMemory ? ", MIT-SHM" : ", GetImage");
}

// Names each instance for gtest, for example Depth16SharedMemory.
std::string CaseName(const testing::TestParamInfo<ScreenCase>& info) {
    return "Depth" + std::to_string(info.param.depth) +
           (info.param.sharedMemory ? "SharedMemory" : "GetImage");
}

class ReadScreenTest : public testing::TestWithParam<ScreenCase> {};

TEST_P(ReadScreenTest, GivesThePixelsOnScreenAndBlackOutsideIt) {
    const ScreenCase param = GetParam();
    constexpr int kWidth = 160;
    constexpr int kHeight = 120;
    auto started = Start({.width = kWidth, .height = kHeight, .depth = param.depth});
    ASSERT_TRUE(started.scene);
    X11Scene& scene = *started.scene;
    scene.Paint(scene.root(), {0, 0, kWidth, kHeight},
                [&](int x, int y) { return Painted(param.depth, x, y); });
    // Only depth 8 needs the server's colormap, to know which colour each painted index stands
    // for.
    const auto colormap =
        param.depth == 8 ? scene.QueryColors(256) : std::vector<X11Scene::Rgb16>{};

    auto display =
        X11Display::Connect(started.server->name(), {.useSharedMemory = param.sharedMemory});
    ASSERT_TRUE(display);
    // The option alone must decide the path, so when shared memory is asked for the server has to
    // offer MIT-SHM.
    EXPECT_EQ(display->usesSharedMemory(), param.sharedMemory);

    // Pixels outside the 160x120 screen must come back black, and the last area, wholly outside,
    // must still give a full 10x10 picture rather than a failure.
    const Rect areas[] = {
        {0, 0, kWidth, kHeight},           // the whole screen
        {17, 9, 51, 33},                   // odd width: rows padded at 8 bits
        {-10, -5, 40, 30},                 // over the top-left corner
        {150, 100, 30, 40},                // over the bottom-right corner
        {-3, -3, kWidth + 6, kHeight + 6}, // around the whole screen
        {200, 10, 10, 10},                 // wholly outside
    };
    for (const Rect& area : areas) {
        SCOPED_TRACE(testing::Message() << "area " << area.x << "," << area.y << " " << area.width
                                        << "x" << area.height);
        auto pixels = display->readScreen(area);
        ASSERT_TRUE(pixels);
        ASSERT_TRUE(pixels->storage);
        EXPECT_EQ(pixels->width, area.width);
        EXPECT_EQ(pixels->height, area.height);
        const bool indexed = param.depth == 8;
        // Depth 8 must come back as indices with a palette, every other depth as Bgrx32 with no
        // palette.
        ASSERT_EQ(pixels->format, indexed ? PixelFormat::Indexed8 : PixelFormat::Bgrx32);
        ASSERT_EQ(pixels->palette.has_value(), indexed);
        ASSERT_GE(pixels->stride, area.width * BytesPerPixel(pixels->format));
        ASSERT_GE(pixels->storage->size(),
                  static_cast<std::size_t>(pixels->stride) * static_cast<std::size_t>(area.height));

        // At most five mismatches are reported per area, so one wrong read does not flood the log.
        int wrong = 0;
        for (int y = 0; y < area.height && wrong < 5; ++y) {
            for (int x = 0; x < area.width && wrong < 5; ++x) {
                const int sx = area.x + x;
                const int sy = area.y + y;
                const bool onScreen = sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight;
                const Rgb expected =
                    onScreen ? ExpectedColour(param.depth, sx, sy, colormap) : Rgb{};
                const Rgb actual = ColourAt(*pixels, x, y);
                if (actual != expected) {
                    ADD_FAILURE() << "pixel " << sx << "," << sy << ": "
                                  << testing::PrintToString(actual) << " instead of "
                                  << testing::PrintToString(expected);
                    ++wrong;
                }
                // The raw byte must be the index painted, so the read hands on the server's own
                // indices instead of remapping them.
                if (indexed && onScreen) {
                    const std::uint8_t index =
                        pixels->storage->data()[static_cast<std::size_t>(y) * pixels->stride + x];
                    if (index != Painted(8, sx, sy)) {
                        ADD_FAILURE() << "index at " << sx << "," << sy << ": " << int{index};
                        ++wrong;
                    }
                }
            }
        }
    }
}

// Each of the three depths runs both ways, six instances in all.
INSTANTIATE_TEST_SUITE_P(Screens, ReadScreenTest,
                         testing::Values(ScreenCase{24, true}, ScreenCase{24, false},
                                         ScreenCase{16, true}, ScreenCase{16, false},
                                         ScreenCase{8, true}, ScreenCase{8, false}),
                         CaseName);

TEST(X11DisplayTest, RefusesRectanglesItCannotRead) {
    auto started = Start({.width = 64, .height = 48});
    ASSERT_TRUE(started.scene);
    auto display = X11Display::Connect(started.server->name());
    ASSERT_TRUE(display);
    // A zero width, a negative height and a width of 40000 on a 64x48 screen are all refused,
    // while a 1x1 read on the same display still succeeds.
    for (const Rect& area : {Rect{0, 0, 0, 10}, Rect{0, 0, 10, -1}, Rect{0, 0, 40000, 10}}) {
        EXPECT_FALSE(display->readScreen(area));
    }
    EXPECT_TRUE(display->readScreen({0, 0, 1, 1}));
}

TEST(X11DisplayTest, ConnectFailsWithoutAServer) {
    // Display numbers this high are never in use; Xvfb picks low ones.
    EXPECT_EQ(ConnectDisplay(":65000"), nullptr);
}

TEST(X11DisplayTest, PicturesOutliveTheDisplay) {
    auto started = Start({.width = 64, .height = 48});
    ASSERT_TRUE(started.scene);
    started.scene->Paint(started.scene->root(), {0, 0, 64, 48},
                         [](int x, int y) { return Painted(24, x, y); });
    auto display = X11Display::Connect(started.server->name());
    ASSERT_TRUE(display);
    // Shared memory is required here: the pictures must stay valid, and their segments must go,
    // after the display that made them is destroyed.
    ASSERT_TRUE(display->usesSharedMemory());
    std::vector<GrabbedPixels> kept;
    for (int i = 0; i < 4; ++i) {
        // Grab i starts at i,i, so its pixel 3,2 is screen pixel i+3, i+2, which the loop after
        // the reset checks.
        auto pixels = display->readScreen({i, i, 32, 16});
        ASSERT_TRUE(pixels);
        kept.push_back(std::move(*pixels));
    }
    display.reset();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ColourAt(kept[static_cast<std::size_t>(i)], 3, 2),
                  ExpectedColour(24, i + 3, i + 2, {}));
    }
    kept.clear();
    // Dropping the last pictures must release every segment; WaitForSharedSegments allows for the
    // server detaching them late.
    EXPECT_EQ(test::WaitForSharedSegments(0), 0);
}

TEST(X11DisplayTest, KeepsOnlyAFewSegmentsForReuse) {
    auto started = Start({.width = 200, .height = 100});
    ASSERT_TRUE(started.scene);
    // With keptSegments 2, six grabs of 30x10 up to 180x60, all held at once, need six segments,
    // and after they are dropped only two may stay.
    auto display = X11Display::Connect(started.server->name(), {.keptSegments = 2});
    ASSERT_TRUE(display);
    ASSERT_TRUE(display->usesSharedMemory());
    {
        std::vector<GrabbedPixels> held;
        for (int i = 1; i <= 6; ++i) {
            auto pixels = display->readScreen({0, 0, 30 * i, 10 * i});
            ASSERT_TRUE(pixels);
            held.push_back(std::move(*pixels));
        }
        EXPECT_EQ(test::MeasureProcessUsage().sharedSegments, 6);
    }
    display->pointerPosition(); // a round trip: the server has detached what it was told to
    EXPECT_EQ(test::MeasureProcessUsage().sharedSegments, 2);
    // The largest kept one serves a full-screen grab; no new segment appears.
    auto again = display->readScreen({0, 0, 180, 60});
    ASSERT_TRUE(again);
    // Of the six grabs only the 180x60 one is as large as this read, so a count still at 2 shows
    // the largest segment was among those kept and was reused.
    EXPECT_EQ(test::MeasureProcessUsage().sharedSegments, 2);
}

TEST(X11DisplayTest, PrimaryMonitorIsTheWholeScreenUntilOneIsNamed) {
    auto started = Start({.width = 640, .height = 480});
    ASSERT_TRUE(started.scene);
    auto display = X11Display::Connect(started.server->name());
    ASSERT_TRUE(display);
    // With no monitor set, the primary monitor is the whole 640x480 screen.
    EXPECT_EQ(display->primaryMonitor(), (Rect{0, 0, 640, 480}));
    // A leading "*" makes the new monitor the primary one.
    ASSERT_EQ(started.server->Run(
                  {"xrandr", "--setmonitor", "*grabtest", "400/100x300/80+100+50", "none"}),
              0);
    // The xrandr geometry reads width/mm x height/mm +x+y, so 400/100x300/80+100+50 is 400x300 at
    // 100,50, and none ties it to no output.
    EXPECT_EQ(display->primaryMonitor(), (Rect{100, 50, 400, 300}));
}

TEST(X11DisplayTest, MonitorsListThePrimaryOneFirst) {
    auto started = Start({.width = 640, .height = 480});
    ASSERT_TRUE(started.scene);
    auto display = X11Display::Connect(started.server->name());
    ASSERT_TRUE(display);
    EXPECT_EQ(display->monitors(), (std::vector<Rect>{{0, 0, 640, 480}}));
    // The screen's own monitor gives way to one that takes its output.
    ASSERT_EQ(
        started.server->Run({"xrandr", "--setmonitor", "left", "320/80x480/120+0+0", "screen"}), 0);
    ASSERT_EQ(
        started.server->Run({"xrandr", "--setmonitor", "*right", "300/80x200/60+340+10", "none"}),
        0);
    // right, marked primary with *, comes first though it was added last, and the 640x480 monitor
    // is no longer listed.
    EXPECT_EQ(display->monitors(), (std::vector<Rect>{{340, 10, 300, 200}, {0, 0, 320, 480}}));
}

TEST(X11DisplayTest, UnmanagedWindows) {
    auto started = Start({.width = 320, .height = 240});
    ASSERT_TRUE(started.scene);
    X11Scene& scene = *started.scene;
    // No window manager runs, so each window stays where it was created and its X11 position names
    // the outer corner of its border.
    const xcb_window_t top = scene.CreateWindow({.rect = {30, 40, 100, 60}, .border = 3});
    const xcb_window_t control =
        scene.CreateWindow({.rect = {5, 6, 20, 10}, .parent = top, .border = 1});
    const xcb_window_t popup =
        scene.CreateWindow({.rect = {200, 100, 50, 50}, .overrideRedirect = true});
    auto display = X11Display::Connect(started.server->name());
    ASSERT_TRUE(display);

    EXPECT_EQ(display->activeWindow(), 0u); // nobody sets _NET_ACTIVE_WINDOW
    // A border of 3 adds 6 to each dimension: outer 106x66 at 30,40, client 100x60 at 33,43.
    EXPECT_EQ(display->outerRect(top), (Rect{30, 40, 106, 66}));
    EXPECT_EQ(display->clientRect(top), (Rect{33, 43, 100, 60}));
    // control's position is relative to top's inside at 33,43, so its outer corner is 38,49 and,
    // with border 1, its client starts at 39,50.
    EXPECT_EQ(display->outerRect(control), (Rect{38, 49, 22, 12}));
    EXPECT_EQ(display->clientRect(control), (Rect{39, 50, 20, 10}));
    EXPECT_EQ(display->outerRect(display->root()), (Rect{0, 0, 320, 240}));
    // Only the child counts: a top-level, an override-redirect popup and the root do not.
    EXPECT_FALSE(display->isChildOrOwned(top));
    EXPECT_TRUE(display->isChildOrOwned(control));
    EXPECT_FALSE(display->isChildOrOwned(popup));
    EXPECT_FALSE(display->isChildOrOwned(display->root()));

    // 45,57 lies in control's client area, 39..58 by 50..59, so the deepest window is reported;
    // 300,10 misses every window created, giving the root.
    scene.WarpPointer(45, 57);
    EXPECT_EQ(display->windowUnderPointer(), control);
    EXPECT_EQ(display->pointerPosition(), (Point{45, 57}));
    scene.WarpPointer(300, 10);
    EXPECT_EQ(display->windowUnderPointer(), display->root());
}

TEST(X11DisplayTest, VanishedWindowsGiveEmptyAnswers) {
    auto started = Start({.width = 320, .height = 240});
    ASSERT_TRUE(started.scene);
    X11Scene& scene = *started.scene;
    const xcb_window_t gone = scene.CreateWindow({.rect = {10, 10, 50, 50}});
    scene.Destroy(gone);
    auto display = X11Display::Connect(started.server->name());
    ASSERT_TRUE(display);
    // A destroyed window and id 0 get the same empty answers.
    for (const WindowId window : {WindowId{gone}, WindowId{0}}) {
        EXPECT_FALSE(display->outerRect(window));
        EXPECT_FALSE(display->clientRect(window));
        EXPECT_FALSE(display->isChildOrOwned(window));
    }
    // The connection survives the errors.
    EXPECT_TRUE(display->readScreen({0, 0, 10, 10}));
}

class ManagedWindowsTest : public testing::Test {
  protected:
    // With a window manager the client gets a frame; WaitForFrame waits for it and gives its
    // extents, and TopAncestor returns that frame.
    void SetUp() override {
        started_ = Start({.width = 800, .height = 600, .windowManager = true});
        ASSERT_TRUE(started_.scene);
        X11Scene& scene = *started_.scene;
        client_ = scene.CreateWindow({.rect = {100, 50, 300, 200}});
        auto extents = scene.WaitForFrame(client_);
        ASSERT_TRUE(extents);
        extents_ = *extents;
        frame_ = scene.TopAncestor(client_);
        // control_ is made inside the client after the frame exists, with a border of 2.
        control_ = scene.CreateWindow({.rect = {10, 20, 50, 30}, .parent = client_, .border = 2});
        display_ = X11Display::Connect(started_.server->name());
        ASSERT_TRUE(display_);
    }

    // The window manager puts the frame's corner where the client asked to be.
    Rect ExpectedFrame() const {
        return {100, 50, 300 + extents_.left + extents_.right,
                200 + extents_.top + extents_.bottom};
    }

    Started started_;
    xcb_window_t client_ = XCB_NONE;
    xcb_window_t frame_ = XCB_NONE;
    xcb_window_t control_ = XCB_NONE;
    X11Scene::FrameExtents extents_;
    std::unique_ptr<X11Display> display_;
};

TEST_F(ManagedWindowsTest, RectanglesOfTopLevelsIncludeTheFrame) {
    EXPECT_EQ(display_->outerRect(client_), ExpectedFrame());
    // Asked for the client or for its frame, outerRect gives the same framed rectangle; clientRect
    // sits inside it, offset by the left and top extents. The control's 50x30 with border 2 makes
    // 54x34, placed 10,20 from the client's corner.
    EXPECT_EQ(display_->outerRect(frame_), ExpectedFrame());
    EXPECT_EQ(display_->clientRect(client_),
              (Rect{100 + extents_.left, 50 + extents_.top, 300, 200}));
    // A control inside the client has a rectangle of its own, border included.
    EXPECT_EQ(display_->outerRect(control_),
              (Rect{110 + extents_.left, 70 + extents_.top, 54, 34}));
}

TEST_F(ManagedWindowsTest, TellsControlsAndOwnedWindowsFromTopLevels) {
    const xcb_window_t dialog =
        started_.scene->CreateWindow({.rect = {450, 300, 120, 80}, .transientFor = client_});
    // A transient dialog counts as owned, whether asked about by its own window or by the frame
    // the manager gives it; the main client and its frame do not count.
    ASSERT_TRUE(started_.scene->WaitForFrame(dialog));
    EXPECT_FALSE(display_->isChildOrOwned(client_));
    EXPECT_FALSE(display_->isChildOrOwned(frame_));
    EXPECT_TRUE(display_->isChildOrOwned(control_));
    EXPECT_TRUE(display_->isChildOrOwned(dialog));
    EXPECT_TRUE(display_->isChildOrOwned(started_.scene->TopAncestor(dialog)));
}

TEST_F(ManagedWindowsTest, ActiveWindowIsTheClient) {
    // Once the manager has made it active, activeWindow must report the client, not its frame.
    ASSERT_TRUE(started_.scene->WaitForActive(client_));
    EXPECT_EQ(display_->activeWindow(), client_);
}

TEST_F(ManagedWindowsTest, WindowUnderThePointer) {
    const Rect frame = ExpectedFrame();
    // Five pixels inside the control's outer corner at 110+left, 70+top.
    started_.scene->WarpPointer(110 + extents_.left + 5, 70 + extents_.top + 5);
    EXPECT_EQ(display_->windowUnderPointer(), control_);

    // Client-relative 150,150 lies past the control, 10..63 by 20..53, so the client itself is
    // under the pointer.
    started_.scene->WarpPointer(100 + extents_.left + 150, 50 + extents_.top + 150);
    EXPECT_EQ(display_->windowUnderPointer(), client_);

    // On the title bar: a decoration of the frame, which stands for the
    // whole framed window.
    started_.scene->WarpPointer(frame.x + frame.width / 2, frame.y + extents_.top / 2);
    const WindowId title = display_->windowUnderPointer();
    EXPECT_NE(title, client_);
    EXPECT_NE(title, display_->root());
    // The decoration resolves to the whole frame's rectangle and is treated as a top-level, not as
    // an owned window.
    EXPECT_EQ(display_->outerRect(title), frame);
    EXPECT_FALSE(display_->isChildOrOwned(title));

    // 790,590 is taken to lie outside the frame, so the root is under the pointer, and
    // pointerPosition reports the warped spot.
    started_.scene->WarpPointer(790, 590);
    EXPECT_EQ(display_->windowUnderPointer(), display_->root());
    EXPECT_EQ(display_->pointerPosition(), (Point{790, 590}));
}

} // namespace
} // namespace tavrel::platform::x11
