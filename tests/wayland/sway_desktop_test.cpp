// The real program on the parts of a Wayland desktop around the screen: a
// region dragged from one output onto the next, the desktop portal that other
// Wayland desktops read the screen through, and the notification-area icon
// a Wayland bar hosts over D-Bus.
#include "platform/wayland/screen_copier.h"
#include "tests/app/desktop_bus.h"
#include "tests/support/capture_files.h"
#include "tests/support/eventually.h"
#include "tests/support/headless_sway.h"
#include "tests/support/main_window_targets.h"
#include "tests/support/portal_session.h"
#include "tests/support/virtual_pointer.h"
#include "tests/wayland/screen_pixels.h"
#include "tests/wayland/sway_program.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;
using Rect = HeadlessSway::Rect;

constexpr int kWait = 30000;
constexpr QRgb kBackground = 0xff204060;

bool Contains(const Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Counts the pixels of `picture` that differ from `expected` (alpha aside),
// outside `skip`.
long Differences(const QImage& picture, const QImage& expected, std::string* first,
                 const Rect& skip = {}) {
    if (picture.size() != expected.size()) {
        *first = "sizes differ";
        return -1;
    }
    long wrong = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb got = picture.pixel(x, y) | 0xff000000;
            const QRgb want = expected.pixel(x, y) | 0xff000000;
            if (got != want && !Contains(skip, x, y) && wrong++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel %d,%d is %06x, not %06x", x, y,
                              got & 0xffffff, want & 0xffffff);
                *first = text;
            }
        }
    }
    return wrong;
}

class SwayDesktopTest : public ::testing::Test {
  protected:
    void Start(const HeadlessSway::Options& layout) {
        sway_ = HeadlessSway::Start(layout);
        ASSERT_TRUE(sway_);
        copier_ = platform::ScreenCopier::Connect(sway_->waylandDisplay());
        ASSERT_TRUE(copier_);
    }

    void ShowFloating(const std::string& appId, const std::string& colour, const Rect& r) {
        ASSERT_GT(sway_->ShowColourWindow(appId, colour), 0);
        ASSERT_TRUE(sway_->Command("[app_id=\"^" + appId + "$\"] floating enable, resize set " +
                                   std::to_string(r.width) + " " + std::to_string(r.height) +
                                   ", move absolute position " + std::to_string(r.x) + " " +
                                   std::to_string(r.y)));
        ASSERT_TRUE(sway_->WaitForColourWindow(appId));
        ASSERT_EQ(sway_->WindowRect(appId), r);
    }

    // Starts the program with PNG captures, resized never, in its own folder.
    void StartProgram(const std::vector<std::string>& environment = {}) {
        program_ = std::make_unique<SwayProgram>(*sway_);
        ASSERT_TRUE(WriteCaptureSettings(program_->folder(), pictures()));
        ASSERT_TRUE(program_->Start(environment)) << "the main window did not come up";
    }

    fs::path pictures() const { return program_->home() / "pictures"; }
    std::vector<fs::path> Pictures() const { return CapturesIn(pictures()); }
    QImage OnlyPicture() {
        QImage picture = WaitForCapture(pictures(), kWait);
        EXPECT_TRUE(picture.isNull() || Pictures().size() == 1u);
        return picture;
    }

    // The program's full-screen windows as sway has placed them, left to
    // right.
    std::vector<Rect> FullScreenWindows() {
        std::vector<Rect> found;
        for (const HeadlessSway::View& view : sway_->Views()) {
            if (view.fullScreen && view.visible && view.appId == "tavrel-screenshot") {
                found.push_back(view.rect);
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const Rect& a, const Rect& b) { return a.x < b.x; });
        return found;
    }

    static std::string Described(const std::vector<Rect>& rects) {
        std::string text = "full-screen:";
        for (const Rect& r : rects) {
            text += " " + std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
                    std::to_string(r.x) + "+" + std::to_string(r.y);
        }
        return text;
    }

    std::unique_ptr<HeadlessSway> sway_;
    std::unique_ptr<platform::ScreenCopier> copier_;
    std::unique_ptr<SwayProgram> program_;
};

TEST_F(SwayDesktopTest, ARegionDraggedAcrossTwoOutputsIsExactlyThatRectangle) {
    Start({.outputs = {{1920, 1080, 0, 0, 1}, {1280, 1024, 1920, 0, 1}}});
    const Rect red{1700, 250, 220, 300};   // up to the seam
    const Rect green{1920, 300, 200, 250}; // from the seam
    // Closed once the screen is frozen, one under each end of the drag: where
    // the frozen screen still shows them, the overlay is what the pointer
    // meets. (sway may list a window as full-screen before it covers its
    // output, and a press that meets no window is lost.)
    const Rect marker{1750, 150, 100, 100};
    const Rect marker2{2050, 450, 100, 100};
    ShowFloating("red", "ff0000", red);
    ShowFloating("green", "00ff00", green);
    ShowFloating("marker", "ffff00", marker);
    ShowFloating("marker2", "ffff00", marker2);
    // Before the program: a client hears of a pointer that comes later in its
    // own time, and loses what was sent before.
    auto pointer = VirtualPointer::Connect(sway_->waylandDisplay());
    ASSERT_TRUE(pointer);
    ASSERT_TRUE(pointer->MoveTo(3199, 1023));
    StartProgram();

    ASSERT_EQ(program_->RunAgain({"--capture", "region"}), 0);
    // One window of the frozen screen over each output...
    const std::vector<Rect> outputs = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    ASSERT_TRUE(Eventually([&] { return FullScreenWindows() == outputs; }, kWait))
        << Described(FullScreenWindows());
    // ... and drawn: the markers, closed now, still show on the frozen screen.
    for (const char* closed : {"marker", "marker2"}) {
        ASSERT_TRUE(sway_->Command("[app_id=\"^" + std::string(closed) + "$\"] kill"));
        ASSERT_TRUE(Eventually([&] { return !sway_->WindowRect(closed); }, kWait));
    }
    const auto shows = [&](const Rect& r, QRgb colour) {
        const QImage shown = ReadScreen(*copier_, {r.x, r.y, r.width, r.height});
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if ((shown.pixel(x, y) | 0xff000000) != colour) {
                    return false;
                }
            }
        }
        return !shown.isNull();
    };
    for (const Rect& closed : {marker, marker2}) {
        ASSERT_TRUE(Eventually([&] { return shows(closed, 0xffffff00); }, kWait))
            << "no frozen screen at " << closed.x << "," << closed.y;
    }

    ASSERT_TRUE(pointer->MoveTo(1800, 200));
    ASSERT_TRUE(pointer->Press());
    ASSERT_TRUE(pointer->MoveTo(1950, 350));
    ASSERT_TRUE(pointer->MoveTo(2100, 500));
    ASSERT_TRUE(pointer->Release());

    const QImage picture = OnlyPicture();
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(picture.size(), QSize(300, 300));
    QImage expected(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 300; ++x) {
            const int lx = 1800 + x;
            const int ly = 200 + y;
            // The markers were shown last, over the others.
            expected.setPixel(x, y,
                              Contains(marker, lx, ly) || Contains(marker2, lx, ly) ? 0xffffff00
                              : Contains(red, lx, ly)                               ? 0xffff0000
                              : Contains(green, lx, ly)                             ? 0xff00ff00
                                                                                    : kBackground);
        }
    }
    std::string first;
    EXPECT_EQ(Differences(picture, expected, &first), 0) << first;
}

// GNOME, KDE and other desktops without screencopy hand out the screen
// through the portal: what the program saves is what the screen shows.
TEST_F(SwayDesktopTest, ThroughThePortalAStandardCaptureIsThePrimaryScreen) {
    Start({});
    ShowFloating("red", "ff0000", {100, 100, 300, 200});
    auto portal = PortalSession::Start(*sway_);
    ASSERT_TRUE(portal);
    StartProgram(portal->Environment());

    ASSERT_EQ(program_->RunAgain({"--capture", "standard"}), 0);
    const QImage picture = OnlyPicture();
    ASSERT_FALSE(picture.isNull()) << "no capture through the portal";
    const QImage screen = ReadScreen(*copier_, {0, 0, 1920, 1080});
    // Not the program's own window: the caret of its text box blinks.
    const auto main = sway_->WindowRect("tavrel-screenshot");
    ASSERT_TRUE(main);
    std::string first;
    EXPECT_EQ(Differences(picture, screen, &first, *main), 0) << first;
}

// swaybar and other Wayland bars host the icon as a StatusNotifierItem.
TEST_F(SwayDesktopTest, TheIconsActivationAndMenuWorkUnderSway) {
    Start({});
    auto bus = DesktopBus::Start({.trayHost = true});
    ASSERT_TRUE(bus);
    auto pointer = VirtualPointer::Connect(sway_->waylandDisplay());
    ASSERT_TRUE(pointer);
    ASSERT_TRUE(pointer->MoveTo(1919, 1079));
    StartProgram({bus->environment()});

    const auto mainShown = [&] { return sway_->WaitForWindow("tavrel-screenshot", 100); };
    const auto hide = [&] {
        const auto main = sway_->WindowRect("tavrel-screenshot");
        ASSERT_TRUE(main);
        // sway lists a window before it is placed: click what the screen shows.
        ASSERT_TRUE(Eventually(
            [&] {
                const QImage shown =
                    ReadScreen(*copier_, {main->x + kHideButton.x, main->y + kHideButton.y, 1, 1});
                return !shown.isNull() && (shown.pixel(0, 0) | 0xff000000) != kBackground;
            },
            kWait));
        ASSERT_TRUE(pointer->MoveTo(main->x + kHideButton.x, main->y + kHideButton.y));
        ASSERT_TRUE(pointer->Click());
        ASSERT_TRUE(Eventually([&] { return !mainShown(); }, kWait)) << "not hidden";
        ASSERT_TRUE(Eventually([&] { return !bus->registrations().empty(); }, kWait));
    };
    hide();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(bus->Activate(bus->registrations().back()));
    EXPECT_TRUE(Eventually(mainShown, kWait)) << "activation did not bring the window back";

    hide();
    ASSERT_FALSE(HasFatalFailure());
    const auto item = bus->registrations().back();
    const auto menu = bus->Menu(item);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_TRUE(bus->ClickMenuEntry(item, menu.front().id));
    EXPECT_TRUE(Eventually(mainShown, kWait)) << "Restore did not bring the window back";

    hide();
    ASSERT_FALSE(HasFatalFailure());
    // Each hiding shows the icon anew.
    const auto again = bus->registrations().back();
    const auto entries = bus->Menu(again);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(bus->ClickMenuEntry(again, entries.back().id));
    int status = -1;
    ASSERT_TRUE(program_->Exited(&status));
    EXPECT_EQ(status, 0);
}

} // namespace
} // namespace tavrel::test
