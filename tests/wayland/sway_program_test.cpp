// The real program on a headless sway, used as a user uses it: keys typed on
// a virtual keyboard (wtype) reach it through the bindings it asked sway for,
// later starts of the program carry commands to it, and a virtual pointer
// drags regions and picks windows on the frozen screen. Captures are PNG
// files in a folder of their own, read back pixel by pixel.
#include "platform/wayland/screen_copier.h"
#include "tests/support/capture_files.h"
#include "tests/support/eventually.h"
#include "tests/support/headless_sway.h"
#include "tests/support/virtual_pointer.h"
#include "tests/wayland/screen_pixels.h"
#include "tests/wayland/sway_program.h"

#include <QImage>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;
using Rect = HeadlessSway::Rect;
using nlohmann::json;

constexpr Rect kOutput{0, 0, 1920, 1080};
constexpr Rect kRed{100, 100, 300, 200};
constexpr Rect kBlue{1500, 800, 250, 150};
// Closed once the screen is frozen: the frozen picture still shows it.
constexpr Rect kMarker{1700, 50, 100, 100};
constexpr QRgb kRedColour = 0xffff0000;
constexpr QRgb kBlueColour = 0xff0000ff;
constexpr QRgb kMarkerColour = 0xff00ff00;
constexpr QRgb kBackground = 0xff204060;
constexpr int kWait = 30000;

bool Contains(const Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

// The scene at a point of the layout.
QRgb SceneAt(int x, int y) {
    if (Contains(kRed, x, y)) {
        return kRedColour;
    }
    if (Contains(kMarker, x, y)) {
        return kMarkerColour;
    }
    return Contains(kBlue, x, y) ? kBlueColour : kBackground;
}

// Compares every pixel of a picture with the scene at the layout point the
// picture's pixel (0, 0) was taken from.
void ExpectScene(const QImage& picture, int left, int top) {
    long wrong = 0;
    char first[96] = "";
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb got = picture.pixel(x, y) | 0xff000000;
            const QRgb want = SceneAt(left + x, top + y);
            if (got != want && wrong++ == 0) {
                std::snprintf(first, sizeof first, "pixel %d,%d is %06x, not %06x", x, y,
                              got & 0xffffff, want & 0xffffff);
            }
        }
    }
    EXPECT_EQ(wrong, 0) << first;
}

using View = HeadlessSway::View;

class SwayProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sway_ = HeadlessSway::Start();
        ASSERT_TRUE(sway_);
        ShowFloating("red", "ff0000", kRed);
        ShowFloating("blue", "0000ff", kBlue);
        marker_ = ShowFloating("marker", "00ff00", kMarker);
        copier_ = platform::ScreenCopier::Connect(sway_->waylandDisplay());
        ASSERT_TRUE(copier_);
        // A pointer that comes later reaches a busy program late: a client
        // hears of the seat's new pointer in its own time, and events sent
        // before it asked for the pointer are lost to it.
        pointer_ = VirtualPointer::Connect(sway_->waylandDisplay());
        ASSERT_TRUE(pointer_);
        ASSERT_TRUE(pointer_->MoveTo(kOutput.width - 1, kOutput.height - 1));

        program_ = std::make_unique<SwayProgram>(*sway_);
        ASSERT_TRUE(WriteCaptureSettings(program_->folder(), pictures(), "Portugues"));
        ASSERT_TRUE(program_->Start()) << "the main window did not come up";
        const auto main = MainWindow();
        ASSERT_TRUE(main);
        // The scene stays in sight: the program's own window is elsewhere.
        ASSERT_FALSE(Overlap(main->rect, kRed) || Overlap(main->rect, kBlue));
        idleTitle_ = main->name;
    }

    pid_t ShowFloating(const std::string& appId, const std::string& colour, const Rect& rect) {
        const pid_t pid = sway_->ShowColourWindow(appId, colour);
        EXPECT_GT(pid, 0);
        EXPECT_TRUE(sway_->Command("[app_id=\"^" + appId + "$\"] floating enable, resize set " +
                                   std::to_string(rect.width) + " " + std::to_string(rect.height) +
                                   ", move position " + std::to_string(rect.x) + " " +
                                   std::to_string(rect.y)));
        EXPECT_TRUE(sway_->WaitForColourWindow(appId));
        EXPECT_EQ(sway_->WindowRect(appId), rect);
        return pid;
    }

    // What the screen shows now.
    QImage Grab(const Rect& r) { return ReadScreen(*copier_, {r.x, r.y, r.width, r.height}); }
    bool ScreenShows(const Rect& r, QRgb colour) {
        const QImage shown = Grab(r);
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                if ((shown.pixel(x, y) | 0xff000000) != colour) {
                    return false;
                }
            }
        }
        return !shown.isNull();
    }

    // sway lists a window as soon as it is mapped, and places it when the
    // program has drawn it at its new place; pointer events go to what is
    // placed. The frozen screen looks like the live one: the marker, closed
    // after the freeze, shows only on the frozen one.
    void WaitForFrozenScreen() {
        ASSERT_TRUE(Eventually([&] { return FrozenScreenShown(); }, kWait)) << Listed();
        sway_->Stop(marker_);
        ASSERT_TRUE(Eventually([&] { return !sway_->WindowRect("marker"); }, kWait));
        ASSERT_TRUE(Eventually([&] { return ScreenShows(kMarker, kMarkerColour); }, kWait))
            << "the frozen screen is not shown";
    }

    fs::path pictures() const { return program_->home() / "pictures"; }

    std::vector<fs::path> Pictures() const { return CapturesIn(pictures()); }
    // The one capture, once it is there.
    std::optional<QImage> OnlyPicture() {
        QImage picture = WaitForCapture(pictures(), kWait);
        if (picture.isNull()) {
            return std::nullopt;
        }
        EXPECT_EQ(Pictures().size(), 1u);
        return picture;
    }

    // The program's windows as sway shows them.
    std::vector<View> Views() {
        std::vector<View> views;
        for (const HeadlessSway::View& view : sway_->Views()) {
            if (view.appId == "tavrel-screenshot") {
                views.push_back(view);
            }
        }
        return views;
    }
    std::optional<View> Shown(const std::function<bool(const View&)>& which) {
        for (const View& view : Views()) {
            if (view.visible && which(view)) {
                return view;
            }
        }
        return std::nullopt;
    }
    std::optional<View> MainWindow() {
        return Shown([](const View& v) { return v.name.rfind("Tavrel Screenshot", 0) == 0; });
    }
    std::optional<View> Picker() {
        return Shown([](const View& v) { return v.name == "Target"; });
    }
    // The frozen screen, region overlay or picking, covers the whole output.
    bool FrozenScreenShown() {
        return Shown([](const View& v) { return v.rect == kOutput; }).has_value();
    }
    // The program's windows, for failure messages.
    std::string Listed() {
        std::string text;
        for (const View& v : Views()) {
            text += "\n  \"" + v.name + "\" " + std::to_string(v.rect.width) + "x" +
                    std::to_string(v.rect.height) + "+" + std::to_string(v.rect.x) + "+" +
                    std::to_string(v.rect.y) + (v.visible ? "" : " hidden");
        }
        return text;
    }
    std::string Title() {
        const auto main = MainWindow();
        return main ? main->name : std::string();
    }

    void Type(const std::vector<std::string>& keys) {
        std::vector<std::string> argv = {"wtype"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        ASSERT_EQ(sway_->Run(argv), 0);
    }

    std::unique_ptr<HeadlessSway> sway_;
    std::unique_ptr<SwayProgram> program_;
    std::unique_ptr<platform::ScreenCopier> copier_;
    std::unique_ptr<VirtualPointer> pointer_;
    pid_t marker_ = -1;
    std::string idleTitle_;
};

TEST_F(SwayProgramTest, TheStandardKeyCapturesTheFocusedOutputOnce) {
    Type({"-k", "F12"});
    const auto picture = OnlyPicture();
    ASSERT_TRUE(picture) << Listed();
    ASSERT_EQ(picture->size(), QSize(kOutput.width, kOutput.height));
    ExpectScene(picture->copy(kRed.x, kRed.y, kRed.width, kRed.height), kRed.x, kRed.y);
    ExpectScene(picture->copy(kBlue.x, kBlue.y, kBlue.width, kBlue.height), kBlue.x, kBlue.y);
    ExpectScene(picture->copy(0, 900, 1000, 180), 0, 900);
    EXPECT_EQ(Pictures().size(), 1u);
}

TEST_F(SwayProgramTest, AltAndTheStandardKeySwitchTheAutomaticCaptureOnAndOff) {
    // Armed by Alt+F12, the key starts the timer instead of capturing once.
    Type({"-M", "alt", "-k", "F12", "-m", "alt"});
    Type({"-k", "F12"});
    EXPECT_TRUE(Eventually([&] { return Pictures().size() >= 3; }, kWait));
    EXPECT_NE(Title(), idleTitle_);
    Type({"-M", "alt", "-k", "F12", "-m", "alt"});
    ASSERT_TRUE(Eventually([&] { return Title() == idleTitle_; }, kWait)) << Title();
    // A capture under way when the timer stopped may still land.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto stopped = Pictures().size();

    // Off again: the key captures once.
    Type({"-k", "F12"});
    EXPECT_TRUE(Eventually([&] { return Pictures().size() == stopped + 1; }, kWait));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(Pictures().size(), stopped + 1);
    EXPECT_EQ(Title(), idleTitle_);
}

TEST_F(SwayProgramTest, QuitEndsTheProgramAndGivesItsKeysBack) {
    Type({"-k", "F12"});
    ASSERT_TRUE(Eventually([&] { return Pictures().size() == 1; }, kWait));
    EXPECT_EQ(program_->RunAgain({"--quit"}), 0);
    int status = -1;
    ASSERT_TRUE(program_->Exited(&status));
    EXPECT_EQ(status, 0);
    // sway holds no binding of the program's any more: removing one fails.
    for (const char* key : {"F12", "Mod1+F12", "F11", "F10"}) {
        const auto reply =
            sway_->Message(platform::SwayIpc::Type::Command, std::string("unbindsym ") + key);
        ASSERT_TRUE(reply);
        EXPECT_FALSE((*reply)[0].value("success", true)) << key << " is still bound";
    }
    Type({"-k", "F12"});
    EXPECT_EQ(Pictures().size(), 1u);
}

TEST_F(SwayProgramTest, ADragOnTheFrozenScreenCapturesThatRectangle) {
    ASSERT_EQ(program_->RunAgain({"--capture", "region"}), 0);
    WaitForFrozenScreen();
    auto& pointer = pointer_;
    // From inside the red window out onto the desktop.
    ASSERT_TRUE(pointer->MoveTo(300, 200));
    ASSERT_TRUE(pointer->Press());
    ASSERT_TRUE(pointer->MoveTo(400, 300));
    ASSERT_TRUE(pointer->MoveTo(500, 420));
    ASSERT_TRUE(pointer->Release());
    const auto picture = OnlyPicture();
    ASSERT_TRUE(picture) << Listed();
    ASSERT_EQ(picture->size(), QSize(200, 220));
    ExpectScene(*picture, 300, 200);
}

struct Click {
    int x;
    int y;
    int button = BTN_LEFT;
};

struct PickCase {
    const char* name;
    std::vector<Click> clicks; // on the frozen screen
    std::optional<Rect> taken;
};

void PrintTo(const PickCase& c, std::ostream* os) {
    *os << c.name;
}

class ItemPick : public SwayProgramTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(ItemPick, ClicksOnTheFrozenScreenTakeTheWindowThere) {
    const QImage before = Grab(kOutput);
    ASSERT_EQ(program_->RunAgain({"--capture", "item"}), 0);
    ASSERT_TRUE(Eventually([&] { return Picker().has_value(); }, kWait));
    const Rect picker = Picker()->rect;
    ASSERT_TRUE(Eventually(
        [&] {
            return Grab(picker) != before.copy(picker.x, picker.y, picker.width, picker.height);
        },
        kWait))
        << "the picker is not shown";
    auto& pointer = pointer_;
    // The target sits at 1080,540 twips (72,36 pixels), 33x32 pixels, of the
    // picker's 177 pixels wide design, which is centred in a window widened
    // for its title.
    const int designLeft = (picker.width - 177) / 2;
    ASSERT_TRUE(pointer->MoveTo(picker.x + designLeft + 72 + 16, picker.y + 36 + 16));
    ASSERT_TRUE(pointer->Click());
    WaitForFrozenScreen();
    for (const Click& click : GetParam().clicks) {
        ASSERT_TRUE(pointer->MoveTo(click.x, click.y));
        ASSERT_TRUE(pointer->Click(click.button));
    }

    const auto& taken = GetParam().taken;
    if (!taken) {
        // The pick ends with the picker back and nothing saved.
        EXPECT_TRUE(
            Eventually([&] { return !FrozenScreenShown() && Picker().has_value(); }, kWait));
        EXPECT_TRUE(Pictures().empty());
        return;
    }
    // Clicks are handled in order: anything an earlier click saved would be
    // the first file.
    const auto picture = OnlyPicture();
    ASSERT_TRUE(picture) << Listed();
    ASSERT_EQ(picture->size(), QSize(taken->width, taken->height));
    ExpectScene(*picture, taken->x, taken->y);
}

INSTANTIATE_TEST_SUITE_P(
    Program, ItemPick,
    ::testing::Values(PickCase{"AFloatingWindow", {{1625, 875}}, kBlue},
                      // A click where no window is takes nothing, and the pick
                      // goes on.
                      PickCase{"NoWindowThenAWindow", {{1000, 1000}, {150, 150}}, kRed},
                      PickCase{"RightButtonCancels", {{1625, 875, BTN_RIGHT}}, std::nullopt}),
    [](const ::testing::TestParamInfo<PickCase>& tested) { return tested.param.name; });

} // namespace
} // namespace tavrel::test
