// The sway desktop as the program sees it, against a real headless sway with
// windows of known colours at known places: pixels read through
// wlr-screencopy, windows and the focus read over sway's IPC, for one output,
// two side by side, and a second output drawn at scale 2.
#include "platform/wayland/sway_display.h"
#include "tests/support/eventually.h"
#include "tests/support/headless_sway.h"
#include "triggers/frozen_pick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace tavrel::test {
namespace {

using platform::Point;
using platform::Rect;

// Scene colours as 0xRRGGBB, the same form ExpectScreen builds from each read pixel with its
// fourth byte dropped.
constexpr std::uint32_t kTiled = 0xff0000;
constexpr std::uint32_t kFloating = 0x00ff00;
constexpr std::uint32_t kFullScreen = 0x0000ff;
constexpr std::uint32_t kBackground = 0x204060;
// Expected where a pixel's centre lies on no output, as below the lower second output.
constexpr std::uint32_t kNoOutput = 0x000000;
// The place and size SetUp gives the floating window with its resize and move commands.
constexpr Rect kFloatingRect{100, 100, 300, 200};

// One layout: the outputs sway is started with, and a name that becomes the test name's suffix
// through the lambda at the end of the instantiation.
struct LayoutCase {
    const char* name;
    std::vector<HeadlessSway::Output> outputs;
    // Areas across the edges of outputs, besides the outputs themselves.
    std::vector<Rect> straddling;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

// Layout size is the pixel size over the scale, truncated: 1280x1024 at scale 2 and x 1920 covers
// 640x512 at 1920,0.
Rect LayoutRect(const HeadlessSway::Output& output) {
    return {output.x, output.y, static_cast<int>(output.width / output.scale),
            static_cast<int>(output.height / output.scale)};
}

// Half-open on both axes and in doubles, since ColourAt is asked about pixel centres such as
// 1920.25.
bool Contains(const Rect& r, double x, double y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

Point Centre(const Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Six lowercase hex digits plus the terminator fit the buffer for any colour below 0x1000000; the
// same text names window colours for ShowColourWindow.
std::string Hex(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%06x", colour);
    return text;
}

std::string Describe(const Rect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

class SwayDisplayOn : public ::testing::TestWithParam<LayoutCase> {
  protected:
    // Focusing HEADLESS-1 first puts the tiled and floating windows on the first output, where the
    // tiled one fills the whole output. Each window is awaited before its rectangle is checked.
    // The display connects only once the scene is in place.
    void SetUp() override {
        sway_ = HeadlessSway::Start({GetParam().outputs});
        ASSERT_TRUE(sway_);
        ASSERT_TRUE(sway_->Command("focus output HEADLESS-1"));
        ASSERT_GT(sway_->ShowColourWindow("tiled", Hex(kTiled)), 0);
        ASSERT_GT(sway_->ShowColourWindow("floating", Hex(kFloating), "300x200"), 0);
        ASSERT_TRUE(sway_->Command(R"([app_id="^floating$"] floating enable, resize set 300 200, )"
                                   "move position 100 100"));
        ASSERT_TRUE(sway_->WaitForColourWindow("floating"));
        ASSERT_TRUE(sway_->WaitForColourWindow("tiled"));
        ASSERT_EQ(sway_->WindowRect("floating"), Known(kFloatingRect));
        ASSERT_EQ(sway_->WindowRect("tiled"), Known(output(0)));
        // With a second output, a full-screen window there makes its whole area one colour.
        if (GetParam().outputs.size() > 1) {
            ASSERT_TRUE(sway_->Command("focus output HEADLESS-2"));
            ASSERT_GT(sway_->ShowColourWindow("full", Hex(kFullScreen)), 0);
            ASSERT_TRUE(sway_->Command(R"([app_id="^full$"] fullscreen enable)"));
            ASSERT_TRUE(sway_->WaitForColourWindow("full"));
            ASSERT_EQ(sway_->WindowRect("full"), Known(output(1)));
        }
        display_ = platform::SwayDisplay::Connect(sway_->swaySocket(), sway_->waylandDisplay());
        ASSERT_TRUE(display_);
    }

    Rect output(std::size_t index) const { return LayoutRect(GetParam().outputs.at(index)); }
    // Converts to sway's rectangle type so it compares with WindowRect's result.
    static HeadlessSway::Rect Known(const Rect& r) { return {r.x, r.y, r.width, r.height}; }

    // What the scene shows at a point of the layout.
    std::uint32_t ColourAt(double x, double y) const {
        // The first output holding the point decides. Once emptiedLast_ is set, the last output
        // shows only background; with one output this happens before the floating and tiled check.
        const auto& outputs = GetParam().outputs;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if (!Contains(output(i), x, y)) {
                continue;
            }
            if (i + 1 == outputs.size() && emptiedLast_) {
                return kBackground;
            }
            if (i == 0) {
                return Contains(kFloatingRect, x, y) ? kFloating : kTiled;
            }
            return kFullScreen;
        }
        return kNoOutput;
    }

    // Pixels of the picture per layout unit: those of the output under the
    // area's top-left corner.
    double PictureScale(const Rect& area) const {
        const auto& outputs = GetParam().outputs;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if (Contains(output(i), area.x, area.y)) {
                return outputs[i].scale;
            }
        }
        return 1;
    }

    // Reads the area and compares every pixel with the scene.
    void ExpectScreen(const Rect& area) {
        SCOPED_TRACE("area " + Describe(area));
        const auto pixels = display_->readScreen(area);
        ASSERT_TRUE(pixels);
        const double scale = PictureScale(area);
        // The picture's size is the area times the scale, rounded.
        ASSERT_EQ(pixels->width, static_cast<int>(std::lround(area.width * scale)));
        ASSERT_EQ(pixels->height, static_cast<int>(std::lround(area.height * scale)));
        ASSERT_EQ(pixels->format, platform::PixelFormat::Bgrx32);
        long wrong = 0;
        std::string first;
        for (int y = 0; y < pixels->height; ++y) {
            // Rows lie stride bytes apart, which may be more than four bytes per pixel.
            const std::uint8_t* line =
                pixels->storage->data() + static_cast<std::size_t>(y) * pixels->stride;
            for (int x = 0; x < pixels->width; ++x) {
                const std::uint8_t* p = line + static_cast<std::size_t>(x) * 4;
                // Bgrx32 holds blue, green and red in bytes 0 to 2; byte 3 is not compared.
                const std::uint32_t got =
                    (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | std::uint32_t{p[0]};
                // Each pixel's centre is mapped back to the layout: at scale 2, pixel 0 samples
                // area.x + 0.25.
                const std::uint32_t want =
                    ColourAt(area.x + (x + 0.5) / scale, area.y + (y + 0.5) / scale);
                if (got != want && wrong++ == 0) {
                    first = "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                            Hex(got) + ", not " + Hex(want);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << first;
    }

    // With no window expected, a failure message is built only when something was found, so found
    // is dereferenced only then.
    void ExpectWindowAt(Point point, std::optional<Rect> window) {
        const auto found = triggers::WindowAt(display_->windows(), point);
        const std::string where = std::to_string(point.x) + "," + std::to_string(point.y);
        if (!window) {
            EXPECT_FALSE(found) << "at " << where << ": " << Describe(found->outer);
            return;
        }
        ASSERT_TRUE(found) << "nothing at " << where;
        EXPECT_EQ(Describe(found->outer), Describe(*window)) << "at " << where;
    }

    // Waits until sway reports the new focus, so the next activeWindow call sees it.
    void Focus(const std::string& appId) {
        ASSERT_TRUE(sway_->Command(R"([app_id="^)" + appId + R"($"] focus)"));
        ASSERT_TRUE(Eventually([&] { return sway_->FocusedAppId() == appId; }));
    }

    std::unique_ptr<HeadlessSway> sway_;
    std::unique_ptr<platform::SwayDisplay> display_;
    // Set once the last output has switched to an empty workspace; ColourAt then expects
    // background there.
    bool emptiedLast_ = false;
};

TEST_P(SwayDisplayOn, ReadsEveryOutputAndAcrossTheirEdges) {
    for (std::size_t i = 0; i < GetParam().outputs.size(); ++i) {
        ExpectScreen(output(i));
    }
    ExpectScreen(kFloatingRect);
    for (const Rect& area : GetParam().straddling) {
        ExpectScreen(area);
    }
}

TEST_P(SwayDisplayOn, FindsTheTopmostWindowAtAPoint) {
    ExpectWindowAt({kFloatingRect.x + 10, kFloatingRect.y + 10}, kFloatingRect);
    // x = 400 is just past the floating window's half-open right edge, so the tiled window
    // underneath is found.
    ExpectWindowAt({kFloatingRect.x + kFloatingRect.width, kFloatingRect.y}, output(0));
    ExpectWindowAt({1000, 800}, output(0));
    if (GetParam().outputs.size() > 1) {
        ExpectWindowAt(Centre(output(1)), output(1));
    }

    // An output whose workspace has no window: nothing there, on the screen
    // or in the list. Read once before as well: the second read reuses the
    // first one's buffer and must show what changed.
    const std::size_t last = GetParam().outputs.size() - 1;
    ExpectScreen(output(last));
    // Output names count from 1, so the last index plus one names it.
    ASSERT_TRUE(sway_->Command("focus output HEADLESS-" + std::to_string(last + 1)));
    ASSERT_TRUE(sway_->Command("workspace 9"));
    emptiedLast_ = true;
    ASSERT_TRUE(Eventually([&] {
        return !triggers::WindowAt(display_->windows(), Centre(output(last)));
    })) << "a window is still listed on the emptied output";
    ExpectWindowAt(Centre(output(last)), std::nullopt);
    ExpectScreen(output(last));
}

// sway's own default: a title bar above the window and a border around it.
// The frame is the window's everywhere: in the list a pick uses and as the
// active window's rectangle.
TEST_P(SwayDisplayOn, ATitledWindowIsPickedByItsTitleBar) {
    // A titled border of 3: the test expects a 3-pixel left inset and a top inset larger than 3,
    // which the title bar adds.
    ASSERT_TRUE(sway_->Command(R"([app_id="^floating$"] border normal 3)"));
    ASSERT_TRUE(sway_->WaitForColourWindow("floating"));
    Focus("floating");
    const auto active = display_->activeWindow();
    const auto frame = display_->outerRect(active);
    const auto content = display_->clientRect(active);
    ASSERT_TRUE(frame && content);
    ASSERT_GT(content->y - frame->y, 3) << "no title bar above " << Describe(*content);
    EXPECT_EQ(content->x - frame->x, 3);

    const auto windows = display_->windows();
    const auto listed = std::find_if(windows.begin(), windows.end(),
                                     [&](const auto& place) { return place.window == active; });
    ASSERT_NE(listed, windows.end());
    EXPECT_EQ(Describe(listed->outer), Describe(*frame));
    // A point in the title bar, one in the left border and one in the content all pick the same
    // frame.
    ExpectWindowAt({frame->x + 20, frame->y + 1}, *frame);
    ExpectWindowAt({frame->x + 1, content->y + 20}, *frame);
    ExpectWindowAt({content->x + 20, content->y + 20}, *frame);
}

TEST_P(SwayDisplayOn, TellsTheFocusedWindowAndOutput) {
    struct Focused {
        const char* appId;
        Rect rect;
    };
    std::vector<Focused> windows = {{"floating", kFloatingRect}, {"tiled", output(0)}};
    if (GetParam().outputs.size() > 1) {
        windows.push_back({"full", output(1)});
    }
    for (const Focused& window : windows) {
        SCOPED_TRACE(window.appId);
        Focus(window.appId);
        const auto active = display_->activeWindow();
        ASSERT_NE(active, 0u);
        // In this scene, outer and client rectangles both equal the rectangle known from SetUp.
        EXPECT_EQ(display_->outerRect(active), window.rect);
        EXPECT_EQ(display_->clientRect(active), window.rect);
    }
    for (std::size_t i = 0; i < GetParam().outputs.size(); ++i) {
        const std::string name = "HEADLESS-" + std::to_string(i + 1);
        SCOPED_TRACE(name);
        ASSERT_TRUE(sway_->Command("focus output " + name));
        // The primary monitor, and the root window's rectangle, follow the focused output.
        EXPECT_EQ(display_->primaryMonitor(), output(i));
        EXPECT_EQ(display_->outerRect(display_->root()), output(i));
        // Every output, the focused one first.
        std::vector<Rect> expected = {output(i)};
        for (std::size_t j = 0; j < GetParam().outputs.size(); ++j) {
            if (j != i) {
                expected.push_back(output(j));
            }
        }
        EXPECT_EQ(display_->monitors(), expected);
    }
}

// A 1920x1080 output at the origin, scale 1.
const HeadlessSway::Output kFirst{1920, 1080, 0, 0, 1};

// OneOutput's first straddling area runs off the bottom-right corner onto no output, and its
// second crosses the floating window's edge. SideBySide's areas cross the seam and reach below the
// shorter second output. With SecondAtScale2, {1920,500,640,30} crosses the bottom of that output,
// which is 512 layout units tall.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SwayDisplayOn,
    ::testing::Values(
        LayoutCase{"OneOutput", {kFirst}, {{1900, 1060, 40, 40}, {350, 250, 100, 100}}},
        // The second output is lower than the first: below it is no output.
        LayoutCase{"SideBySide",
                   {kFirst, {1280, 1024, 1920, 0, 1}},
                   {{1880, 1000, 80, 60}, {1920 - 5, 0, 10, 1024}}},
        // 1280x1024 pixels over 640x512 of the layout.
        LayoutCase{"SecondAtScale2",
                   {kFirst, {1280, 1024, 1920, 0, 2}},
                   {{1880, 480, 80, 60}, {2500, 480, 80, 60}, {1920, 500, 640, 30}}}),
    [](const ::testing::TestParamInfo<LayoutCase>& tested) { return tested.param.name; });

} // namespace
} // namespace tavrel::test
