// The capture page's check boxes as the real program reads them at a standard
// capture: set (1) from a configuration file they act, greyed (2) they count
// as clear. The capture is asked for by a later start, as a desktop key binding
// does, so that the window of the test keeps the activation.
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/program_under_test.h"
#include "tests/platform/x11_scene.h"
#include "tests/support/eventually.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;
using capture::kClear;
using capture::kGreyed;
using capture::kSet;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// The width and height a PNG file gives in its header.
std::pair<int, int> PngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const auto word = [&](int at) {
        return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3];
    };
    return in ? std::pair(word(16), word(20)) : std::pair(0, 0);
}

// The window that is active when the capture is asked for: its client area.
constexpr platform::Rect kActiveClient{150, 120, 310, 170};

// The program, with captures going to a folder of their own, on a display
// where a window of the test's own is the active one.
class ProgramWithActiveWindow {
  public:
    ProgramWithActiveWindow() {
        display_ = TestDisplay::Start(
            {.width = kScreenWidth, .height = kScreenHeight, .windowManager = true});
        if (display_) {
            program_ = std::make_unique<ProgramUnderTest>(*display_);
            fs::create_directories(captures());
        }
    }

    bool Start(capture::Settings settings, const std::vector<std::string>& environment = {}) {
        if (!program_) {
            return false;
        }
        settings.outputDir = captures().string();
        settings.language = "Portugues";
        settings.format = "PNG";
        if (!persist::SaveConfigFile(program_->folder() / "config.ini", settings).ok() ||
            !program_->Start(environment)) {
            return false;
        }
        scene_ = X11Scene::Connect(display_->name());
        if (!scene_) {
            return false;
        }
        window_ = scene_->CreateWindow({.rect = kActiveClient, .background = 0x208040});
        extents_ = scene_->WaitForFrame(window_);
        display_->Run({"xdotool", "windowactivate", "--sync", std::to_string(window_)});
        return extents_.has_value() && scene_->WaitForActive(window_);
    }

    // The standard capture, asked for by a later start; the name of the file
    // it wrote, empty when none came.
    std::string CaptureStandard() {
        const auto asked = program_->RunAgain({"--capture", "standard"});
        EXPECT_EQ(asked.status, 0) << asked.err;
        std::string name;
        Eventually([&] {
            for (const auto& entry : fs::directory_iterator(captures())) {
                // Written under a hidden name until it is whole.
                if (entry.path().filename().string().front() != '.') {
                    name = entry.path().filename().string();
                }
            }
            return !name.empty();
        });
        return name;
    }

    // The active window with the window manager's frame around it.
    std::pair<int, int> FrameSize() const {
        return {kActiveClient.width + extents_->left + extents_->right,
                kActiveClient.height + extents_->top + extents_->bottom};
    }
    bool ready() const { return program_ != nullptr; }
    fs::path captures() const { return program_->home() / "captures"; }
    ProgramUnderTest& program() { return *program_; }

  private:
    std::unique_ptr<TestDisplay> display_;
    std::unique_ptr<ProgramUnderTest> program_;
    std::unique_ptr<X11Scene> scene_;
    xcb_window_t window_ = XCB_NONE;
    std::optional<X11Scene::FrameExtents> extents_;
};

struct PictureCase {
    const char* name;
    int activeWindowOnly;
    int resizeStandard;
    int stampDateTime;
    enum class Size { ActiveFrame, Screen, Resized } size;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

class StandardCapturePicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(StandardCapturePicture, FollowsTheCheckBoxesOnlyWhenSet) {
    const PictureCase& c = GetParam();
    ProgramWithActiveWindow desktop;
    capture::Settings settings;
    settings.activeWindowOnly = c.activeWindowOnly;
    settings.resizeStandard = c.resizeStandard;
    settings.stampDateTime = c.stampDateTime;
    settings.width = "640";
    settings.height = "480";
    ASSERT_TRUE(desktop.Start(settings));

    const std::string name = desktop.CaptureStandard();
    ASSERT_FALSE(name.empty()) << "no capture was written";
    if (c.stampDateTime == kSet) {
        // "Screenshot0 - <time> <date>.png", in the locale's formats.
        EXPECT_EQ(name.rfind("Screenshot0 - ", 0), 0u) << name;
        EXPECT_TRUE(name.ends_with(".png")) << name;
        EXPECT_TRUE(std::any_of(name.begin() + 14, name.end(), ::isdigit)) << name;
    } else {
        EXPECT_EQ(name, "Screenshot0.png");
    }

    std::pair<int, int> expected{kScreenWidth, kScreenHeight};
    if (c.size == PictureCase::Size::ActiveFrame) {
        expected = desktop.FrameSize();
    } else if (c.size == PictureCase::Size::Resized) {
        expected = {640, 480};
    }
    EXPECT_EQ(PngSize(desktop.captures() / name), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Program, StandardCapturePicture,
    ::testing::Values(
        PictureCase{"ActiveWindowSet", kSet, kClear, kClear, PictureCase::Size::ActiveFrame},
        PictureCase{"ActiveWindowGreyed", kGreyed, kClear, kClear, PictureCase::Size::Screen},
        PictureCase{"ResizeAndStampSet", kClear, kSet, kSet, PictureCase::Size::Resized},
        PictureCase{"ResizeAndStampGreyed", kClear, kGreyed, kGreyed, PictureCase::Size::Screen}),
    [](const ::testing::TestParamInfo<PictureCase>& tested) { return tested.param.name; });

// The capture sound reaches an ALSA output of the test's own, a file, so no
// sound device is needed.
class CaptureSoundBox : public ::testing::TestWithParam<int> {};

TEST_P(CaptureSoundBox, PlaysOnlyWhenTheBoxIsSet) {
    const int beep = GetParam();
    ProgramWithActiveWindow desktop;
    ASSERT_TRUE(desktop.ready());
    const fs::path played = desktop.program().folder() / "played.raw";
    const fs::path config = desktop.program().folder() / "asound.conf";
    std::ofstream(config) << "pcm.!default { type file slave { pcm { type null } } file \""
                          << played.string() << "\" format \"raw\" }\n";
    capture::Settings settings;
    settings.beep = beep;
    ASSERT_TRUE(desktop.Start(settings, {"ALSA_CONFIG_PATH=" + config.string()}));

    ASSERT_FALSE(desktop.CaptureStandard().empty()) << "no capture was written";
    const auto soundOut = [&] {
        std::error_code error;
        const auto size = fs::file_size(played, error);
        return error ? 0 : size;
    };
    if (beep == kSet) {
        EXPECT_TRUE(Eventually([&] { return soundOut() > 1000; }));
        // The player ends before the program does.
        std::uintmax_t last = 0;
        Eventually([&] {
            const auto now = soundOut();
            const bool still = now == last;
            last = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return still;
        });
    } else {
        // The sound starts within milliseconds of the file's naming where it
        // plays at all (the set case shows it): a second of silence is none.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_EQ(soundOut(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Program, CaptureSoundBox, ::testing::Values(kClear, kSet, kGreyed),
                         [](const ::testing::TestParamInfo<int>& tested) {
                             return tested.param == kSet     ? std::string("Set")
                                    : tested.param == kClear ? std::string("Clear")
                                                             : std::string("Greyed");
                         });

} // namespace
} // namespace tavrel::test
