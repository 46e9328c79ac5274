// Which monitors the real program's standard capture takes, and the pointer
// in it, on a screen that RandR splits into two monitors with a gap between
// them. Every monitor shows a colour of its own and the gap a third one, so
// the written file tells exactly which pixels came from where.
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/program_under_test.h"
#include "tests/platform/x11_scene.h"
#include "tests/support/eventually.h"

#include <QImage>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <xcb/xtest.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;
using platform::Rect;

constexpr int kScreenWidth = 3840;
constexpr int kScreenHeight = 1080;
// The primary monitor sits on the right, lower and smaller than the other:
// the screen holds pixels right of the left one that no monitor shows.
constexpr Rect kPrimary{2240, 180, 1600, 900};
constexpr Rect kLeft{0, 0, 1920, 1080};

constexpr std::uint32_t kPrimaryColour = 0x1040A0;
constexpr std::uint32_t kLeftColour = 0x802010;
constexpr std::uint32_t kGapColour = 0x30C030;
constexpr std::uint32_t kBlack = 0x000000;

// A core cursor of one colour: every pixel of its square shown.
constexpr int kCursorSide = 8;
constexpr platform::Point kHotSpot{2, 3};
constexpr std::uint32_t kCursorColour = 0xFFFF00;

class TwoMonitors : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = TestDisplay::Start(
            {.width = kScreenWidth, .height = kScreenHeight, .monitors = {kPrimary, kLeft}});
        ASSERT_TRUE(display_);
        program_ = std::make_unique<ProgramUnderTest>(*display_);
        fs::create_directories(captures());
    }

    // Starts the program with the options given, ending the one started
    // before and what it wrote: the options are read from the configuration
    // file, as a user who chose them in the window left them.
    void StartProgram(int monitors, int drawPointer,
                      const std::vector<std::string>& environment = {}) {
        if (scene_) {
            program_->Stop();
            scene_.reset();
            number_ = 0;
            fs::remove_all(captures());
            fs::create_directories(captures());
        }
        capture::Settings settings;
        settings.outputDir = captures().string();
        settings.language = "Portugues";
        settings.format = "PNG";
        settings.resizeStandard = capture::kClear;
        settings.standardMonitors = monitors;
        settings.drawPointer = drawPointer;
        ASSERT_TRUE(persist::SaveConfigFile(program_->folder() / "config.ini", settings).ok());
        ASSERT_TRUE(program_->Start(environment));
        scene_ = X11Scene::Connect(display_->name());
        ASSERT_TRUE(scene_);
        // Over everything, the program's window included: made after it,
        // unmanaged windows stack above it.
        const auto cover = [&](Rect rect, std::uint32_t colour) {
            return scene_->CreateWindow(
                {.rect = rect, .background = colour, .overrideRedirect = true});
        };
        gap_ = cover({0, 0, kScreenWidth, kScreenHeight}, kGapColour);
        left_ = cover(kLeft, kLeftColour);
        primary_ = cover(kPrimary, kPrimaryColour);
        scene_->Sync();
    }

    // Gives a covering window another colour at once.
    void Repaint(xcb_window_t window, std::uint32_t colour) {
        xcb_change_window_attributes(scene_->connection(), window, XCB_CW_BACK_PIXEL, &colour);
        xcb_clear_area(scene_->connection(), 0, window, 0, 0, 0, 0);
        scene_->Sync();
    }

    // The colour the screen shows at a point now.
    std::uint32_t ScreenPixel(int x, int y) {
        xcb_connection_t* c = scene_->connection();
        auto* image = xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, scene_->root(),
                          static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 1, 1, ~0u),
            nullptr);
        std::uint32_t pixel = 0xFFFFFFFF;
        if (image != nullptr && xcb_get_image_data_length(image) >= 4) {
            std::memcpy(&pixel, xcb_get_image_data(image), 4);
            pixel &= 0xFFFFFF;
        }
        std::free(image);
        return pixel;
    }

    // The topmost window of the screen.
    xcb_window_t TopWindow() {
        xcb_connection_t* c = scene_->connection();
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, scene_->root()), nullptr);
        xcb_window_t top = XCB_NONE;
        if (tree != nullptr && xcb_query_tree_children_length(tree) > 0) {
            top = xcb_query_tree_children(tree)[xcb_query_tree_children_length(tree) - 1];
        }
        std::free(tree);
        return top;
    }

    // A pointer event as from a device (XTEST), once the server has handled it.
    void FakeInput(std::uint8_t type, std::uint8_t detail, int x = 0, int y = 0) {
        xcb_connection_t* c = scene_->connection();
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, scene_->root(),
                            static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0);
        scene_->Sync();
        // The program sees each step, as it would a hand's.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

    // The standard capture, asked for by a later start; the picture it wrote.
    QImage Capture() {
        const auto asked = program_->RunAgain({"--capture", "standard"});
        EXPECT_EQ(asked.status, 0) << asked.err;
        const fs::path file = captures() / ("Screenshot" + std::to_string(number_++) + ".png");
        EXPECT_TRUE(Eventually([&] { return fs::exists(file); })) << "no capture was written";
        return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    }

    // Sets a cursor of one colour on the root, which the covering windows
    // show too.
    void SetPlainCursor() {
        xcb_connection_t* c = scene_->connection();
        const xcb_pixmap_t bits = xcb_generate_id(c);
        xcb_create_pixmap(c, 1, bits, scene_->root(), kCursorSide, kCursorSide);
        const xcb_gcontext_t gc = xcb_generate_id(c);
        const std::uint32_t ones = 1;
        xcb_create_gc(c, gc, bits, XCB_GC_FOREGROUND, &ones);
        const xcb_rectangle_t all{0, 0, kCursorSide, kCursorSide};
        xcb_poly_fill_rectangle(c, bits, gc, 1, &all);
        const xcb_cursor_t cursor = xcb_generate_id(c);
        xcb_create_cursor(c, cursor, bits, bits, 0xFFFF, 0xFFFF, 0, 0, 0, 0, kHotSpot.x,
                          kHotSpot.y);
        const std::uint32_t value = cursor;
        xcb_change_window_attributes(c, scene_->root(), XCB_CW_CURSOR, &value);
        xcb_free_cursor(c, cursor);
        xcb_free_gc(c, gc);
        xcb_free_pixmap(c, bits);
        scene_->Sync();
    }

    fs::path captures() const { return program_->home() / "captures"; }

    std::unique_ptr<TestDisplay> display_;
    std::unique_ptr<ProgramUnderTest> program_;
    std::unique_ptr<X11Scene> scene_;
    xcb_window_t gap_ = XCB_NONE;
    xcb_window_t left_ = XCB_NONE;
    xcb_window_t primary_ = XCB_NONE;
    int number_ = 0;
};

// The colour of every pixel of the picture's rectangle, or the first pixel
// that differs.
::testing::AssertionResult AllOf(const QImage& image, Rect rect, std::uint32_t colour) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            const std::uint32_t pixel = image.pixel(x, y) & 0xFFFFFF;
            if (pixel != colour) {
                char text[64];
                std::snprintf(text, sizeof text, "pixel %d,%d is %06X, not %06X", x, y, pixel,
                              colour);
                return ::testing::AssertionFailure() << text;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(TwoMonitors, StandardCaptureTakesTheChosenMonitors) {
    struct Case {
        const char* name;
        int choice;
        platform::Point pointer;
        Rect size;
        std::vector<std::pair<Rect, std::uint32_t>> areas; // picture coordinates
    };
    const Case cases[] = {
        {"primary",
         capture::kPrimaryMonitor,
         {100, 100},
         {0, 0, 1600, 900},
         {{{0, 0, 1600, 900}, kPrimaryColour}}},
        {"under the pointer",
         capture::kMonitorUnderPointer,
         {100, 100},
         {0, 0, 1920, 1080},
         {{{0, 0, 1920, 1080}, kLeftColour}}},
        {"under the pointer, on the primary",
         capture::kMonitorUnderPointer,
         {3000, 1000},
         {0, 0, 1600, 900},
         {{{0, 0, 1600, 900}, kPrimaryColour}}},
        {"pointer on no monitor",
         capture::kMonitorUnderPointer,
         {3000, 50},
         {0, 0, 1600, 900},
         {{{0, 0, 1600, 900}, kPrimaryColour}}},
        {"all",
         capture::kAllMonitors,
         {100, 100},
         {0, 0, kScreenWidth, kScreenHeight},
         {{kLeft, kLeftColour},
          {kPrimary, kPrimaryColour},
          {{1920, 0, 320, 1080}, kBlack},
          {{2240, 0, 1600, 180}, kBlack}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartProgram(c.choice, capture::kClear));
        scene_->WarpPointer(c.pointer.x, c.pointer.y);
        const QImage image = Capture();
        ASSERT_EQ(image.width(), c.size.width);
        ASSERT_EQ(image.height(), c.size.height);
        for (const auto& [area, colour] : c.areas) {
            EXPECT_TRUE(AllOf(image, area, colour));
        }
    }
}

TEST_F(TwoMonitors, PointerIsDrawnAtItsPlaceOnlyWhenAsked) {
    for (const int drawPointer : {capture::kSet, capture::kClear, capture::kGreyed}) {
        SCOPED_TRACE(drawPointer);
        ASSERT_NO_FATAL_FAILURE(StartProgram(capture::kPrimaryMonitor, drawPointer));
        SetPlainCursor();
        // The hot spot 300, 200 into the primary monitor.
        scene_->WarpPointer(kPrimary.x + 300, kPrimary.y + 200);
        const QImage image = Capture();
        ASSERT_EQ(image.width(), kPrimary.width);
        const Rect cursor{300 - kHotSpot.x, 200 - kHotSpot.y, kCursorSide, kCursorSide};
        if (drawPointer == capture::kSet) {
            EXPECT_TRUE(AllOf(image, cursor, kCursorColour));
            // Just around it, the monitor as it is.
            EXPECT_TRUE(
                AllOf(image, {cursor.x - 1, cursor.y - 1, kCursorSide + 2, 1}, kPrimaryColour));
            EXPECT_TRUE(AllOf(image, {cursor.x - 1, cursor.y + kCursorSide, kCursorSide + 2, 1},
                              kPrimaryColour));
            EXPECT_TRUE(AllOf(image, {cursor.x - 1, cursor.y, 1, kCursorSide}, kPrimaryColour));
            EXPECT_TRUE(
                AllOf(image, {cursor.x + kCursorSide, cursor.y, 1, kCursorSide}, kPrimaryColour));
        } else {
            EXPECT_TRUE(AllOf(image, {0, 0, kPrimary.width, kPrimary.height}, kPrimaryColour));
        }
    }
}

// With the interface scaled by two as well: each overlay window is then half
// as many of the toolkit's units, and still one frozen pixel on each pixel.
class TwoMonitorsScaled : public TwoMonitors, public ::testing::WithParamInterface<const char*> {};

TEST_P(TwoMonitorsScaled, RegionDragCrossesFromOneMonitorToTheNext) {
    ASSERT_NO_FATAL_FAILURE(StartProgram(capture::kPrimaryMonitor, capture::kClear,
                                         {std::string("QT_SCALE_FACTOR=") + GetParam()}));
    const auto asked = program_->RunAgain({"--capture", "region"});
    ASSERT_EQ(asked.status, 0) << asked.err;
    // Once a window of the program lies above the covering ones, the screen
    // has been frozen.
    ASSERT_TRUE(Eventually([&] { return TopWindow() != primary_; })) << "no overlay came up";
    // The windows below change; the overlay over each monitor still shows
    // the colours of the moment the capture was asked for.
    Repaint(left_, 0x0000FF);
    Repaint(primary_, 0x00FF00);
    EXPECT_TRUE(Eventually([&] {
        return ScreenPixel(kLeft.x + 5, kLeft.y + 5) == kLeftColour &&
               ScreenPixel(kPrimary.x + kPrimary.width - 5, kPrimary.y + kPrimary.height - 5) ==
                   kPrimaryColour;
    })) << "the overlay does not cover both monitors with the frozen screen";

    // From the left monitor over the gap into the primary one.
    FakeInput(XCB_MOTION_NOTIFY, 0, 1800, 500);
    FakeInput(XCB_BUTTON_PRESS, 1);
    for (const auto& [x, y] : {std::pair{1950, 530}, {2200, 560}, {2300, 580}, {2400, 600}}) {
        FakeInput(XCB_MOTION_NOTIFY, 0, x, y);
    }
    FakeInput(XCB_BUTTON_RELEASE, 1);

    const fs::path file = captures() / "Screenshot0.png";
    ASSERT_TRUE(Eventually([&] { return fs::exists(file); })) << "no capture was written";
    const QImage image =
        QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.width(), 600);
    ASSERT_EQ(image.height(), 100);
    EXPECT_TRUE(AllOf(image, {0, 0, 120, 100}, kLeftColour));
    EXPECT_TRUE(AllOf(image, {120, 0, 320, 100}, kBlack));
    EXPECT_TRUE(AllOf(image, {440, 0, 160, 100}, kPrimaryColour));
}

INSTANTIATE_TEST_SUITE_P(Interface, TwoMonitorsScaled, ::testing::Values("1", "2"),
                         [](const ::testing::TestParamInfo<const char*>& tested) {
                             return std::string("Scale") + tested.param;
                         });

} // namespace
} // namespace tavrel::test
