// The display's contract (platform/display.h), held the same way on every
// desktop a test can start: what the program reads through its backend
// against what the desktop shows, read without the program's code. A case
// that needs an ability the backend does not state skips, saying which.
#include "platform/display.h"
#include "tests/support/eventually.h"
#include "tests/support/test_desktop.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tavrel::test {
namespace {

using platform::GrabbedPixels;
using platform::Point;
using platform::Rect;

constexpr std::uint32_t kRed = 0xff0000;
constexpr std::uint32_t kGreen = 0x00ff00;
constexpr std::uint32_t kBlue = 0x0000ff;

// Two monitors side by side, the right one the primary: a list in the order
// of the layout would not have it first.
const std::vector<TestDesktop::Monitor> kSideBySide = {{{640, 0, 320, 480}}, {{0, 0, 640, 480}}};
// A second monitor drawn at scale 2: 640x480 pixels over 320x240 of the
// layout, with no monitor below it.
const std::vector<TestDesktop::Monitor> kSecondAtScale2 = {{{0, 0, 640, 480}},
                                                           {{640, 0, 320, 240}, 2}};

std::string Describe(const Rect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

std::string Hex(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "%06x", colour);
    return text;
}

bool Contains(const Rect& r, double x, double y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

Point Centre(const Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

std::uint32_t ColourAt(const GrabbedPixels& pixels, int x, int y) {
    const std::uint8_t* p =
        pixels.storage->data() + static_cast<std::size_t>(y) * pixels.stride + x * 4;
    return std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | std::uint32_t{p[0]};
}

} // namespace

namespace {

class DisplayConformance : public ::testing::TestWithParam<DesktopKind> {
  protected:
    void SetUp() override {
        if (StartedBeforeInThisProcess(GetParam())) {
            GTEST_SKIP() << kOncePerProcess;
        }
    }

    void Start(const std::vector<TestDesktop::Monitor>& monitors) {
        desktop_ = GetParam().start(monitors);
        ASSERT_TRUE(desktop_);
        backend_ = desktop_->MakeBackend();
        ASSERT_TRUE(backend_.display);
        abilities_ = display().abilities();
    }

    platform::Display& display() { return *backend_.display; }

    // Answers are counted, as each must come once: before the read returns
    // where the display reads the screen itself, later where it asks another
    // process.
    std::optional<GrabbedPixels> Read(Rect area, bool withPointer = false) {
        int answers = 0;
        std::optional<GrabbedPixels> read;
        auto done = [&](std::optional<GrabbedPixels> pixels) {
            ++answers;
            read = std::move(pixels);
        };
        if (withPointer) {
            display().readScreenWithPointerThen(area, done);
        } else {
            display().readScreenThen(area, done);
        }
        if (desktop_->readsAnswerLater()) {
            EXPECT_EQ(answers, 0) << "an answer before the read returned";
            EXPECT_TRUE(desktop_->WaitFor([&] { return answers > 0; }));
            // Whatever else is due comes now.
            desktop_->WaitFor([] { return true; });
        }
        EXPECT_EQ(answers, 1) << "answers to a read of " << Describe(area);
        return read;
    }

    std::optional<Rect> MonitorAt(double x, double y, double* scale) const {
        for (const auto& monitor : desktop_->monitors()) {
            if (Contains(monitor.layout, x, y)) {
                *scale = monitor.scale;
                return monitor.layout;
            }
        }
        return std::nullopt;
    }

    // Reads the area through the program and compares each pixel with the
    // desktop's own reading: black on no monitor, the screen elsewhere. The
    // picture takes the scale of the monitor under the area's corner; pixels
    // on monitors of another scale are resampled and not compared.
    void ExpectScreen(const Rect& area) {
        SCOPED_TRACE("area " + Describe(area));
        // A window just shown may still be drawn while the two readings are
        // taken one after the other: the screen at rest is what is compared.
        for (int attempt = 1;; ++attempt) {
            std::string first;
            long wrong = 0;
            CompareScreen(area, first, wrong);
            if (HasFatalFailure()) {
                return;
            }
            if (wrong == 0 || attempt == 5) {
                EXPECT_EQ(wrong, 0) << first;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

    // How many pixels of the program's reading differ from the desktop's own,
    // in `wrong`; the first of them described in `first`.
    void CompareScreen(const Rect& area, std::string& first, long& wrong) {
        const auto pixels = Read(area);
        ASSERT_TRUE(pixels);
        ASSERT_EQ(pixels->format, platform::PixelFormat::Bgrx32);
        double scale = 1;
        MonitorAt(area.x, area.y, &scale);
        ASSERT_EQ(pixels->width, static_cast<int>(std::lround(area.width * scale)));
        ASSERT_EQ(pixels->height, static_cast<int>(std::lround(area.height * scale)));

        struct Part {
            Rect rect;
            TestDesktop::Picture picture;
        };
        std::vector<Part> parts;
        for (const auto& monitor : desktop_->monitors()) {
            const Rect& m = monitor.layout;
            const int left = std::max(area.x, m.x);
            const int top = std::max(area.y, m.y);
            const int right = std::min(area.x + area.width, m.x + m.width);
            const int bottom = std::min(area.y + area.height, m.y + m.height);
            if (monitor.scale != scale || left >= right || top >= bottom) {
                continue;
            }
            const Rect part{left, top, right - left, bottom - top};
            auto picture = desktop_->ReadScreen(part);
            ASSERT_TRUE(picture) << "the desktop cannot read " << Describe(part);
            parts.push_back({part, std::move(*picture)});
        }

        wrong = 0;
        for (int y = 0; y < pixels->height; ++y) {
            for (int x = 0; x < pixels->width; ++x) {
                const double lx = area.x + (x + 0.5) / scale;
                const double ly = area.y + (y + 0.5) / scale;
                double onScale = 1;
                std::optional<std::uint32_t> want;
                if (!MonitorAt(lx, ly, &onScale)) {
                    want = 0;
                }
                for (const Part& part : parts) {
                    if (Contains(part.rect, lx, ly)) {
                        want = part.picture.at(
                            static_cast<int>(std::floor((lx - part.rect.x) * scale)),
                            static_cast<int>(std::floor((ly - part.rect.y) * scale)));
                    }
                }
                const std::uint32_t got = ColourAt(*pixels, x, y);
                if (want && got != *want && wrong++ == 0) {
                    first = "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                            Hex(got) + ", not " + Hex(*want);
                }
            }
        }
    }

    std::unique_ptr<TestDesktop> desktop_;
    // Declared after the desktop: the program's connections go first.
    platform::Backend backend_;
    platform::Abilities abilities_{};
};

TEST_P(DisplayConformance, ReadsBlackOutsideTheScreenAndExactAcrossMonitorEdges) {
    Start(kSideBySide);
    // Over the edge between the monitors.
    ASSERT_TRUE(desktop_->ShowWindow("across", kRed, {600, 100, 100, 80}));
    for (const Rect& area : {
             Rect{640, 0, 320, 480},  // each monitor
             Rect{0, 0, 640, 480},    //
             Rect{590, 90, 120, 150}, // across the edge between them
             Rect{-20, -10, 60, 40},  // over the top-left corner
             Rect{940, 440, 40, 60},  // over the bottom-right corner
             Rect{-3, -3, 966, 486},  // around the whole screen
             Rect{1000, 10, 10, 10},  // wholly outside
         }) {
        ExpectScreen(area);
    }
}

TEST_P(DisplayConformance, ReadsAMonitorAtScale2PixelForPixel) {
    if (!GetParam().supportsScales) {
        GTEST_SKIP() << "this desktop's monitors have no scale";
    }
    Start(kSecondAtScale2);
    ASSERT_TRUE(desktop_->ShowWindow("scaled", kGreen, {700, 50, 100, 60}));
    for (const Rect& area : {
             Rect{640, 0, 320, 240},  // the scaled monitor
             Rect{680, 30, 150, 100}, // the window on it, and around
             Rect{900, 200, 100, 80}, // off its right and bottom edges
         }) {
        ExpectScreen(area);
    }
}

TEST_P(DisplayConformance, ListsThePrimaryMonitorFirst) {
    Start(kSideBySide);
    const Rect primary = desktop_->primaryForPrograms();
    std::vector<Rect> expected{primary};
    for (const auto& monitor : desktop_->monitors()) {
        if (!(monitor.layout == primary)) {
            expected.push_back(monitor.layout);
        }
    }
    EXPECT_EQ(expected.size(), desktop_->monitors().size()) << "the primary is no monitor";
    EXPECT_EQ(display().monitors(), expected);
    EXPECT_EQ(display().primaryMonitor(), expected.front());
}

TEST_P(DisplayConformance, TellsTheActiveWindowsFrame) {
    Start(kSideBySide);
    if (!abilities_.knowsActiveWindow) {
        GTEST_SKIP() << "the display does not know the active window";
    }
    const auto first = desktop_->ShowWindow("first", kRed, {100, 100, 200, 150});
    const auto second = desktop_->ShowWindow("second", kBlue, {700, 200, 150, 100});
    ASSERT_TRUE(first && second);
    for (const auto& shown : {*first, *second}) {
        SCOPED_TRACE(shown.name);
        ASSERT_TRUE(desktop_->Focus(shown.name));
        // The window manager names the active window a moment after the focus
        // moves.
        platform::WindowId active = 0;
        desktop_->WaitFor([&] {
            active = display().activeWindow();
            const auto frame = active != 0 ? display().outerRect(active) : std::nullopt;
            return frame && Describe(*frame) == Describe(shown.frame);
        });
        ASSERT_NE(active, 0u);
        const auto frame = display().outerRect(active);
        ASSERT_TRUE(frame);
        EXPECT_EQ(Describe(*frame), Describe(shown.frame));
    }
}

TEST_P(DisplayConformance, AVanishedWindowHasNoRectangle) {
    Start(kSideBySide);
    const auto shown = desktop_->ShowWindow("gone", kRed, {100, 100, 200, 150});
    ASSERT_TRUE(shown);
    ASSERT_TRUE(desktop_->Focus("gone"));
    platform::WindowId window = 0;
    if (abilities_.knowsActiveWindow) {
        window = display().activeWindow();
    } else if (abilities_.tracksPointer) {
        ASSERT_TRUE(desktop_->MovePointer(Centre(shown->frame)));
        window = display().windowUnderPointer();
    } else if (abilities_.listsWindows && !display().windows().empty()) {
        window = display().windows().front().window;
    } else {
        GTEST_SKIP() << "the display names no window";
    }
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(display().outerRect(window));

    ASSERT_TRUE(desktop_->CloseWindow("gone"));
    // A display may answer from what the desktop told it a moment ago (sway's
    // tree, kept for the questions of one capture), not for longer.
    EXPECT_TRUE(Eventually([&] { return !display().outerRect(window); }));
    EXPECT_FALSE(display().clientRect(window));
    for (const auto& place : display().windows()) {
        EXPECT_NE(place.window, window) << "still listed at " << Describe(place.outer);
    }
    // The display goes on answering.
    EXPECT_TRUE(Read({0, 0, 10, 10}));
}

// Where the desktop draws the pointer into every copy (a headless wlroots
// output), a copy without it cannot be told apart; there only the copy asked
// with it is checked.
TEST_P(DisplayConformance, PutsThePointerInTheCopyOnlyWhenAsked) {
    Start(kSideBySide);
    if (!abilities_.copiesPointer) {
        GTEST_SKIP() << "the display does not copy the pointer";
    }
    const auto shown = desktop_->ShowWindow("under", kGreen, {100, 100, 200, 150});
    ASSERT_TRUE(shown);
    const Point at = Centre(shown->frame);
    ASSERT_TRUE(desktop_->MovePointer(at));
    const Rect area{at.x - 30, at.y - 30, 60, 60};
    const auto others = [&](bool withPointer) {
        const auto pixels = Read(area, withPointer);
        int count = 0;
        for (int y = 0; pixels && y < pixels->height; ++y) {
            for (int x = 0; x < pixels->width; ++x) {
                count += ColourAt(*pixels, x, y) != kGreen ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_TRUE(Eventually([&] { return others(true) > 0; })) << "no pointer in the copy";
    if (!desktop_->pointerInEveryCopy()) {
        EXPECT_EQ(others(false), 0) << "the pointer is in a copy that did not ask for it";
    }
}

TEST_P(DisplayConformance, AnswersEachReadExactlyOnce) {
    Start(kSideBySide);
    for (const bool withPointer : {false, true}) {
        for (const Rect& area : {Rect{0, 0, 64, 48}, Rect{0, 0, 0, 10}, Rect{0, 0, 10, -1},
                                 Rect{2000, 2000, 10, 10}}) {
            Read(area, withPointer); // counts the answers
        }
    }
}

TEST_P(DisplayConformance, AbilitiesTellTheTruth) {
    Start(kSideBySide);
    const auto shown = desktop_->ShowWindow("told", kBlue, {100, 100, 200, 150});
    ASSERT_TRUE(shown);
    ASSERT_TRUE(desktop_->Focus("told"));
    const Point at = Centre(shown->frame);
    ASSERT_TRUE(desktop_->MovePointer(at));

    EXPECT_EQ(Read(desktop_->monitors().front().layout).has_value(), abilities_.readsScreen);
    const auto pointer = display().pointerPosition();
    EXPECT_EQ(pointer.has_value(), abilities_.tracksPointer);
    if (pointer && abilities_.tracksPointer) {
        EXPECT_EQ(*pointer, at);
        EXPECT_EQ(display().outerRect(display().windowUnderPointer()), shown->frame);
    }
    const auto windows = display().windows();
    EXPECT_EQ(!windows.empty(), abilities_.listsWindows);
    if (abilities_.listsWindows) {
        const bool listed = std::any_of(windows.begin(), windows.end(), [&](const auto& place) {
            return place.outer == shown->frame;
        });
        EXPECT_TRUE(listed) << "no window listed at " << Describe(shown->frame);
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, DisplayConformance, ::testing::ValuesIn(EveryDesktop()),
                         DesktopKindName());

} // namespace
} // namespace tavrel::test
