// The program as a user drives it, held the same way on every desktop a test
// can start: a later start asks for a capture, the pointer drags a region or
// picks a window, the automatic capture is armed and disarmed, --quit ends it.
// Captures are PNG files in a folder of their own, compared with the screen as
// the desktop shows it, read without the program. Where a desktop cannot run
// the program, or lacks what a case needs, the case skips, saying which.
#include "platform/key_codes.h"
#include "tests/support/capture_files.h"
#include "tests/support/eventually.h"
#include "tests/support/program_process.h"
#include "tests/support/test_desktop.h"

#include <QImage>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <thread>

namespace tavrel::test {

namespace {

namespace fs = std::filesystem;
using platform::Rect;

constexpr int kWait = 30000;
// One monitor; the windows stay right of where the desktops put the main
// window (top left with openbox, the middle with sway).
const TestDesktop::Monitor kMonitor{{0, 0, 1920, 1080}};
constexpr Rect kRed{1500, 80, 300, 200};
constexpr Rect kBlue{1550, 700, 250, 150};
// Closed once the screen is frozen: the frozen screen still shows it.
constexpr Rect kMarker{1450, 400, 100, 100};
constexpr std::uint32_t kRedColour = 0xff0000;
constexpr std::uint32_t kBlueColour = 0x0000ff;
constexpr std::uint32_t kMarkerColour = 0xffff00;

class ProgramConformance : public ::testing::TestWithParam<DesktopKind> {
  protected:
    void SetUp() override {
        if (StartedBeforeInThisProcess(GetParam())) {
            GTEST_SKIP() << kOncePerProcess;
        }
        desktop_ = GetParam().start({kMonitor});
        ASSERT_TRUE(desktop_);
        const auto programDesktop = desktop_->ProgramDesktop();
        if (!programDesktop) {
            GTEST_SKIP() << "no program runs on this desktop";
        }
        const platform::Backend backend = desktop_->MakeBackend();
        ASSERT_TRUE(backend.display);
        abilities_ = backend.display->abilities();
        if (!abilities_.readsScreen) {
            GTEST_SKIP() << "the desktop lets no program read the screen";
        }
        red_ = desktop_->ShowWindow("red", kRedColour, kRed);
        ASSERT_TRUE(red_);
        blue_ = desktop_->ShowWindow("blue", kBlueColour, kBlue);
        ASSERT_TRUE(blue_);
        marker_ = desktop_->ShowWindow("marker", kMarkerColour, kMarker);
        ASSERT_TRUE(marker_);
        // Out of the way, in a corner no capture compares: on some desktops
        // every copy of the screen has the pointer in it.
        ASSERT_TRUE(desktop_->MovePointer({kMonitor.layout.width - 1, kMonitor.layout.height - 1}));

        program_ = std::make_unique<ProgramProcess>(*programDesktop);
        ASSERT_TRUE(WriteCaptureSettings(program_->folder(), pictures()));
        ASSERT_TRUE(program_->Start()) << "the main window did not come up";
        const auto main = Window("Tavrel Screenshot");
        ASSERT_TRUE(main) << "the desktop does not show the main window";
        for (const Rect& r : {kRed, kBlue, kMarker}) {
            ASSERT_FALSE(Overlap(*main, r)) << "the main window covers the scene";
        }
    }

    static bool Overlap(const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    }

    fs::path pictures() const { return program_->home() / "pictures"; }
    std::vector<fs::path> Pictures() const { return CapturesIn(pictures()); }
    std::optional<QImage> OnlyPicture() {
        QImage picture = WaitForCapture(pictures(), kWait);
        if (picture.isNull()) {
            return std::nullopt;
        }
        EXPECT_EQ(Pictures().size(), 1u);
        return picture;
    }

    // Counts the pixels of `picture` at (left, top) that differ from what the
    // screen showed, and describes the first.
    static long Differences(const QImage& picture, int left, int top,
                            const TestDesktop::Picture& shown, std::string* first) {
        long wrong = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const std::uint32_t got = picture.pixel(left + x, top + y) & 0xffffff;
                const std::uint32_t want = shown.at(x, y);
                if (got != want && wrong++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof text, "pixel %d,%d is %06x, not %06x", left + x,
                                  top + y, got, want);
                    *first = text;
                }
            }
        }
        return wrong;
    }

    bool ScreenShows(const Rect& r, std::uint32_t colour) {
        const auto shown = desktop_->ReadScreen(r);
        if (!shown) {
            return false;
        }
        for (const std::uint32_t pixel : shown->pixels) {
            if (pixel != colour) {
                return false;
            }
        }
        return true;
    }

    // The program's shown window whose title starts so.
    std::optional<Rect> Window(const std::string& title) {
        for (const auto& view : desktop_->ProgramWindows(program_->pid())) {
            if (view.title.starts_with(title)) {
                return view.rect;
            }
        }
        return std::nullopt;
    }

    // The frozen screen is up: a window of the program covers the monitor,
    // and the marker, closed then, still shows on it (in the middle of its
    // frame, where a window manager's decorations are not). The screen is
    // read for the overlay some time after the command or click.
    void WaitForFrozenScreen() {
        ASSERT_TRUE(Eventually(
            [&] {
                for (const auto& view : desktop_->ProgramWindows(program_->pid())) {
                    if (view.rect == kMonitor.layout) {
                        return true;
                    }
                }
                return false;
            },
            kWait))
            << "no window of the program covers the monitor";
        ASSERT_TRUE(desktop_->CloseWindow("marker"));
        const Rect frame = marker_->frame;
        const Rect middle{frame.x + frame.width / 2 - 10, frame.y + frame.height / 2 - 10, 20, 20};
        ASSERT_TRUE(Eventually([&] { return ScreenShows(middle, kMarkerColour); }, kWait))
            << "the frozen screen is not shown";
    }

    void Click(platform::Point at) {
        ASSERT_TRUE(desktop_->MovePointer(at));
        ASSERT_TRUE(desktop_->PressPointer(true));
        ASSERT_TRUE(desktop_->PressPointer(false));
    }

    std::unique_ptr<TestDesktop> desktop_;
    platform::Abilities abilities_;
    std::optional<TestDesktop::Shown> red_;
    std::optional<TestDesktop::Shown> blue_;
    std::optional<TestDesktop::Shown> marker_;
    std::unique_ptr<ProgramProcess> program_;
};

TEST_P(ProgramConformance, AStandardCaptureIsThePrimaryMonitor) {
    ASSERT_EQ(program_->RunAgain({"--capture", "standard"}).status, 0);
    const auto picture = OnlyPicture();
    ASSERT_TRUE(picture);
    const Rect primary = desktop_->primaryForPrograms();
    ASSERT_EQ(picture->size(), QSize(primary.width, primary.height));
    for (const auto& shown : {red_, blue_}) {
        const auto screen = desktop_->ReadScreen(shown->frame);
        ASSERT_TRUE(screen);
        std::string first;
        EXPECT_EQ(Differences(*picture, shown->frame.x - primary.x, shown->frame.y - primary.y,
                              *screen, &first),
                  0)
            << shown->name << ": " << first;
    }
}

TEST_P(ProgramConformance, ADragOnTheFrozenScreenIsThatRectangle) {
    // From inside the red window out onto the desktop.
    const Rect dragged{1600, 150, 200, 220};
    const auto before = desktop_->ReadScreen(dragged);
    ASSERT_TRUE(before);
    ASSERT_EQ(program_->RunAgain({"--capture", "region"}).status, 0);
    WaitForFrozenScreen();

    ASSERT_TRUE(desktop_->MovePointer({dragged.x, dragged.y}));
    ASSERT_TRUE(desktop_->PressPointer(true));
    ASSERT_TRUE(desktop_->MovePointer({dragged.x + 100, dragged.y + 100}));
    ASSERT_TRUE(desktop_->MovePointer({dragged.x + dragged.width, dragged.y + dragged.height}));
    ASSERT_TRUE(desktop_->PressPointer(false));

    const auto picture = OnlyPicture();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->size(), QSize(dragged.width, dragged.height));
    std::string first;
    EXPECT_EQ(Differences(*picture, 0, 0, *before, &first), 0) << first;
}

TEST_P(ProgramConformance, TheTargetTakesTheWindowItIsDroppedOn) {
    if (!abilities_.listsWindows) {
        GTEST_SKIP() << "the desktop tells no program where its windows are";
    }
    const auto blueShown = desktop_->ReadScreen(blue_->frame);
    ASSERT_TRUE(blueShown);
    const auto before = desktop_->ReadScreen(kMonitor.layout);
    ASSERT_TRUE(before);
    ASSERT_EQ(program_->RunAgain({"--capture", "item"}).status, 0);
    // Listed by the desktop, and drawn where it says: a desktop may list a
    // window before it places it.
    std::optional<Rect> picker;
    ASSERT_TRUE(Eventually(
        [&] {
            picker = Window("Target");
            const auto shown = picker ? desktop_->ReadScreen(*picker) : std::nullopt;
            if (!shown) {
                return false;
            }
            for (int y = 0; y < picker->height; ++y) {
                for (int x = 0; x < picker->width; ++x) {
                    if (shown->at(x, y) != before->at(picker->x + x, picker->y + y)) {
                        return true;
                    }
                }
            }
            return false;
        },
        kWait))
        << "no picker";
    // The target sits at 72,36 pixels, 33x32, of the picker's 177 pixels
    // wide design, which is centred in a window that may be wider.
    const platform::Point target{picker->x + (picker->width - 177) / 2 + 72 + 16,
                                 picker->y + 36 + 16};
    const platform::Point onBlue{blue_->frame.x + blue_->frame.width / 2,
                                 blue_->frame.y + blue_->frame.height / 2};
    if (abilities_.tracksPointer) {
        // Dragged from the picker onto the window.
        ASSERT_TRUE(desktop_->MovePointer(target));
        ASSERT_TRUE(desktop_->PressPointer(true));
        ASSERT_TRUE(desktop_->MovePointer({onBlue.x - 20, onBlue.y - 20}));
        ASSERT_TRUE(desktop_->MovePointer(onBlue));
        ASSERT_TRUE(desktop_->PressPointer(false));
    } else {
        // Where the pointer cannot be followed, a press on the target freezes
        // the screen and a click picks the window on it.
        Click(target);
        WaitForFrozenScreen();
        Click(onBlue);
    }

    const auto picture = OnlyPicture();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->size(), QSize(blue_->frame.width, blue_->frame.height));
    std::string first;
    EXPECT_EQ(Differences(*picture, 0, 0, *blueShown, &first), 0) << first;
}

TEST_P(ProgramConformance, TheArmedAutomaticCaptureRepeatsUntilDisarmed) {
    ASSERT_EQ(program_->RunAgain({"--auto"}).status, 0);
    // Armed, a standard capture starts the timer: one capture a second.
    ASSERT_EQ(program_->RunAgain({"--capture", "standard"}).status, 0);
    EXPECT_TRUE(Eventually([&] { return Pictures().size() >= 3; }, kWait));
    ASSERT_EQ(program_->RunAgain({"--auto"}).status, 0);
    // A capture under way when the timer stopped may still land.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto stopped = Pictures().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(Pictures().size(), stopped);

    // Disarmed, a standard capture is one capture.
    ASSERT_EQ(program_->RunAgain({"--capture", "standard"}).status, 0);
    EXPECT_TRUE(Eventually([&] { return Pictures().size() == stopped + 1; }, kWait));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(Pictures().size(), stopped + 1);
}

TEST_P(ProgramConformance, QuitEndsTheProgramAndLeavesTheDesktopNoKey) {
    const pid_t pid = program_->pid();
    ASSERT_EQ(program_->RunAgain({"--quit"}).status, 0);
    int status = -1;
    ASSERT_TRUE(program_->Exited(&status, kWait));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(desktop_->ProgramWindows(pid).empty());
    for (const platform::Chord chord : {platform::Chord{platform::kKeyCodeF1 + 11, false},
                                        platform::Chord{platform::kKeyCodeF1 + 11, true}}) {
        const auto held = desktop_->HoldsChord(chord);
        EXPECT_NE(held, std::optional<bool>(true))
            << (chord.alt ? "Alt+" : "") << "F12 is still held";
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ProgramConformance, ::testing::ValuesIn(EveryDesktop()),
                         DesktopKindName());

} // namespace
} // namespace tavrel::test
