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
#include <cstdio>
#include <gtest/gtest.h>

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
    void StartProgram(int monitors, int drawPointer) {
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
        ASSERT_TRUE(program_->Start());
        scene_ = X11Scene::Connect(display_->name());
        ASSERT_TRUE(scene_);
        // Over everything, the program's window included: made after it,
        // unmanaged windows stack above it.
        const auto cover = [&](Rect rect, std::uint32_t colour) {
            scene_->CreateWindow({.rect = rect, .background = colour, .overrideRedirect = true});
        };
        cover({0, 0, kScreenWidth, kScreenHeight}, kGapColour);
        cover(kLeft, kLeftColour);
        cover(kPrimary, kPrimaryColour);
        scene_->Sync();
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

} // namespace
} // namespace tavrel::test
