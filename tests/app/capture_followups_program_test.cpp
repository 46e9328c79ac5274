// What follows a saved capture in the real program: the picture on the
// clipboard, read back by another client as a program pasting it does, and,
// while the window is hidden in the notification area, a desktop notification
// with a thumbnail whose action opens the captures' folder. Each test runs the
// program on a private display, the notices against a session bus of its own.
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/desktop_bus.h"
#include "tests/app/gui_test_support.h"
#include "tests/app/program_under_test.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/eventually.h"
#include "tests/support/file_contents.h"
#include "tests/support/main_window_targets.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// The program with captures going to a folder of their own.
class Captures {
  public:
    explicit Captures(TestDisplay& display) : program_(display) {
        fs::create_directories(folder());
    }

    bool Start(capture::Settings settings, const std::vector<std::string>& environment = {}) {
        settings.outputDir = folder().string();
        settings.language = "Portugues";
        return persist::SaveConfigFile(program_.folder() / "config.ini", settings).ok() &&
               program_.Start(environment);
    }

    // A standard capture asked for by a later start, as a desktop key binding
    // does; the file it wrote, empty when none came.
    fs::path CaptureStandard() {
        const std::size_t before = written_.size();
        const auto asked = program_.RunAgain({"--capture", "standard"});
        EXPECT_EQ(asked.status, 0) << asked.err;
        Eventually([&] {
            for (const auto& entry : fs::directory_iterator(folder())) {
                // Written under a hidden name until it is whole.
                if (entry.path().filename().string().front() != '.' &&
                    std::find(written_.begin(), written_.end(), entry.path()) == written_.end()) {
                    written_.push_back(entry.path());
                }
            }
            return written_.size() > before;
        });
        return written_.size() > before ? written_.back() : fs::path();
    }

    fs::path folder() const { return program_.home() / "captures"; }
    ProgramUnderTest& program() { return program_; }

  private:
    ProgramUnderTest program_;
    std::vector<fs::path> written_;
};

bool IsPng(const std::string& bytes) {
    return bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0;
}

// The largest difference of one channel between two pictures of one size.
int LargestDifference(const Rgb& a, const Rgb& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
        largest = std::max(largest, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    }
    return largest;
}

struct ClipboardCase {
    const char* name;
    const char* format;
    bool resized;
    // JPEG decoders may round differently; PNG is lossless.
    int tolerance;
};

void PrintTo(const ClipboardCase& c, std::ostream* os) {
    *os << c.name;
}

class ClipboardAfterCapture : public ::testing::TestWithParam<ClipboardCase> {};

TEST_P(ClipboardAfterCapture, HoldsThePictureAsSaved) {
    const ClipboardCase& c = GetParam();
    auto display =
        TestDisplay::Start({.width = kScreenWidth, .height = kScreenHeight, .windowManager = true});
    ASSERT_TRUE(display);
    Captures captures(*display);
    capture::Settings settings;
    settings.copyToClipboard = capture::kSet;
    settings.format = c.format;
    settings.resizeStandard = c.resized ? capture::kSet : capture::kClear;
    settings.width = "400";
    settings.height = "300";
    ASSERT_TRUE(captures.Start(settings));

    const fs::path file = captures.CaptureStandard();
    ASSERT_FALSE(file.empty()) << "no capture was written";
    std::optional<std::string> pasted;
    ASSERT_TRUE(Eventually([&] {
        pasted = ReadClipboard(display->name(), "image/png");
        return pasted.has_value();
    })) << "nothing to paste as image/png";
    ASSERT_TRUE(IsPng(*pasted));

    const fs::path copy = captures.folder().parent_path() / "pasted.png";
    std::ofstream(copy, std::ios::binary) << *pasted;
    const Rgb clipboard = ReadImageFile(copy);
    const Rgb saved = ReadImageFile(file);
    EXPECT_EQ(clipboard.width, c.resized ? 400 : kScreenWidth);
    EXPECT_EQ(clipboard.height, c.resized ? 300 : kScreenHeight);
    ASSERT_EQ(clipboard.width, saved.width);
    ASSERT_EQ(clipboard.height, saved.height);
    EXPECT_LE(LargestDifference(clipboard, saved), c.tolerance);
    if (std::string(c.format) == "PNG") {
        EXPECT_EQ(*pasted, FileContents(file)) << "the saved file is what a PNG paste gets";
    }
}

INSTANTIATE_TEST_SUITE_P(Program, ClipboardAfterCapture,
                         ::testing::Values(ClipboardCase{"Png", "PNG", false, 0},
                                           ClipboardCase{"ResizedPng", "PNG", true, 0},
                                           ClipboardCase{"Jpg", "JPG", false, 2}),
                         [](const ::testing::TestParamInfo<ClipboardCase>& tested) {
                             return std::string(tested.param.name);
                         });

TEST(ClipboardAfterCapture, StaysEmptyWhileTheOptionIsClear) {
    auto display =
        TestDisplay::Start({.width = kScreenWidth, .height = kScreenHeight, .windowManager = true});
    ASSERT_TRUE(display);
    Captures captures(*display);
    capture::Settings settings;
    settings.format = "PNG";
    ASSERT_TRUE(captures.Start(settings));
    ASSERT_FALSE(captures.CaptureStandard().empty());
    EXPECT_FALSE(ReadClipboard(display->name(), "image/png"));
}

// A user hides the program in the notification area and captures with the
// keys: each capture is announced with normal urgency (GNOME shows no banner
// for a low one), the notice replacing the one before, the clipboard still
// takes the picture; a click on the notice opens the picture once, however
// often the server reports it, and its button opens the folder.
TEST(HiddenCapture, IsAnnouncedWithAThumbnailAndItsActionsOpenThePictureAndTheFolder) {
    auto display =
        TestDisplay::Start({.width = kScreenWidth, .height = kScreenHeight, .windowManager = true});
    ASSERT_TRUE(display);
    auto bus = DesktopBus::Start({.trayHost = true, .notifications = true});
    ASSERT_TRUE(bus);
    Captures captures(*display);
    // The folder opens through xdg-open, as on a desktop without a portal;
    // this one writes down what it was asked to open.
    const fs::path tools = captures.folder().parent_path() / "tools";
    const fs::path opened = captures.folder().parent_path() / "opened.txt";
    fs::create_directories(tools);
    std::ofstream(tools / "xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened.string() << "'\n";
    fs::permissions(tools / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    capture::Settings settings;
    settings.format = "PNG";
    settings.copyToClipboard = capture::kSet;
    ASSERT_EQ(settings.notifyWhenHidden, capture::kSet) << "on unless the user clears it";
    ASSERT_TRUE(captures.Start(
        settings, {bus->environment(), "PATH=" + tools.string() + ":" + (path ? path : "")}));

    // While the window is there to see, a capture is not announced.
    ASSERT_FALSE(captures.CaptureStandard().empty());

    captures.program().Click(kHideButton.x, kHideButton.y);
    ASSERT_TRUE(Eventually([&] { return !bus->registrations().empty(); }));
    ASSERT_FALSE(captures.program().WindowViewable());

    const fs::path first = captures.CaptureStandard();
    ASSERT_FALSE(first.empty());
    ASSERT_TRUE(Eventually([&] { return !bus->notifications().empty(); }));
    const DesktopBus::Notification notice = bus->notifications().front();
    EXPECT_EQ(notice.summary, "Captura salva");
    EXPECT_EQ(notice.body, first.filename().string());
    EXPECT_EQ(notice.replacesId, 0u);
    EXPECT_EQ(notice.imageWidth, 256);
    EXPECT_EQ(notice.imageHeight, 256 * kScreenHeight / kScreenWidth);
    EXPECT_EQ(notice.urgency, 1);
    // Servers that show the default action as a button show two different ones.
    EXPECT_EQ(notice.actions,
              (std::vector<std::string>{"default", "Abrir imagem", "open-folder", "Abrir pasta"}));
    // The hidden program still owns the clipboard.
    EXPECT_EQ(ReadClipboard(display->name(), "image/png"), FileContents(first));

    // Notices come at most once a second: this capture waits for its turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const fs::path second = captures.CaptureStandard();
    ASSERT_FALSE(second.empty());
    ASSERT_TRUE(Eventually([&] { return bus->notifications().size() == 2; }));
    const DesktopBus::Notification replacing = bus->notifications().back();
    EXPECT_EQ(replacing.body, second.filename().string());
    EXPECT_EQ(replacing.replacesId, notice.id);

    ASSERT_TRUE(bus->InvokeAction(replacing.id, "default"));
    ASSERT_TRUE(bus->InvokeAction(replacing.id, "default"));
    const std::string openedPicture = "file://" + second.string() + "\n";
    EXPECT_TRUE(Eventually([&] { return FileContents(opened) == openedPicture; }))
        << FileContents(opened);
    // Each notice is acted on once; the next capture's notice opens its folder.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const fs::path third = captures.CaptureStandard();
    ASSERT_FALSE(third.empty());
    ASSERT_TRUE(Eventually([&] { return bus->notifications().size() == 3; }));
    ASSERT_TRUE(bus->InvokeAction(bus->notifications().back().id, "open-folder"));
    ASSERT_TRUE(bus->InvokeAction(bus->notifications().back().id, "open-folder"));
    EXPECT_TRUE(Eventually([&] {
        return FileContents(opened) ==
               openedPicture + "file://" + captures.folder().string() + "\n";
    })) << FileContents(opened);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(FileContents(opened), openedPicture + "file://" + captures.folder().string() + "\n");
    EXPECT_EQ(bus->notifications().size(), 3u);
}

} // namespace
} // namespace tavrel::test
