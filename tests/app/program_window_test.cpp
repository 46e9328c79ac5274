/*
 * Starts the real program on a private X display and checks it from outside through X tools: its
 * title and fixed size, a picture of it, ending on signals, hiding into and returning from a tray,
 * capturing through an image library loaded on demand, and minimising when no tray exists.
 * Configuration is written with the program's own SaveConfigFile before Start, so the program
 * reads it at launch. Most waits poll with Eventually; fixed sleeps appear only where a test
 * checks that nothing happens or lets the screen settle before a picture.
 */
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/program_under_test.h"
#include "tests/support/eventually.h"
#include "tests/support/main_window_targets.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

TEST(ProgramWindow, StartsWithItsTitleAndDesignSize) {
    auto display = TestDisplay::Start({.windowManager = true});
    ASSERT_TRUE(display);
    ProgramUnderTest program(*display);
    ASSERT_TRUE(program.Start());

    const auto name = program.Query({"xdotool", "getwindowname", program.window()});
    ASSERT_TRUE(name);
    // rfind at position 0 is a starts-with test: the title only has to begin with the program's
    // name and the separator.
    EXPECT_EQ(name->rfind("Tavrel Screenshot - ", 0), 0u) << *name;

    const auto geometry = program.Query({"xdotool", "getwindowgeometry", program.window()});
    ASSERT_TRUE(geometry);
    EXPECT_NE(geometry->find("Geometry: 550x405"), std::string::npos) << *geometry;

    // A fixed-size window: the size hints forbid resizing.
    const auto hints = program.Query({"xprop", "-id", program.window(), "WM_NORMAL_HINTS"});
    ASSERT_TRUE(hints);
    // Equal minimum and maximum hints, matching the 550x405 geometry above, are what fix the size.
    EXPECT_NE(hints->find("program specified minimum size: 550 by 405"), std::string::npos);
    EXPECT_NE(hints->find("program specified maximum size: 550 by 405"), std::string::npos);
}

// Leaves a picture of the main window, as a first start shows it, in the
// build folder (build/main-window.png): the README shows it.
TEST(ProgramWindow, PictureOfTheMainWindow) {
    auto display = TestDisplay::Start({.width = 800, .height = 560, .windowManager = true});
    ASSERT_TRUE(display);
    ProgramUnderTest program(*display);
    ASSERT_TRUE(program.Start());
    // The window is moved and activated so that scrot's -u, which takes the focused window, finds
    // it. The pause lets it repaint, and -b keeps its border in the picture.
    display->Run({"xdotool", "windowmove", "--sync", program.window(), "120", "60"});
    display->Run({"xdotool", "windowactivate", "--sync", program.window()});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const fs::path picture = fs::path(BuildDir()) / "main-window.png";
    EXPECT_EQ(display->Run({"scrot", "-o", "-u", "-b", picture.string()}), 0);
    // A file this small could not hold a picture of the whole window.
    EXPECT_GT(fs::file_size(picture), 10000u);
}

// A resident program is rarely closed by hand: log-out and shutdown send
// SIGTERM or SIGHUP, a terminal SIGINT. Each ends it the way closing the
// window does, with the configuration written.
class EndSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(EndSignalTest, EndsTheProgramWithItsConfigurationWritten) {
    auto display = TestDisplay::Start({.windowManager = true});
    ASSERT_TRUE(display);
    ProgramUnderTest program(*display);
    ASSERT_TRUE(program.Start());
    // No config.ini exists before the signal, so finding one afterwards shows it was written while
    // ending.
    ASSERT_FALSE(fs::exists(program.folder() / "config.ini"));
    ASSERT_EQ(::kill(program.pid(), GetParam()), 0);
    int status = -1;
    ASSERT_TRUE(program.Exited(&status, 10000));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(program.folder() / "config.ini"));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& signal) {
                             // sigabbrev_np gives names such as TERM, INT and HUP, which name the
                             // test instances.
                             return std::string(sigabbrev_np(signal.param));
                         });

class TrayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tray host gives the program a tray to hide into; without one, hiding minimises
        // instead, as ProgramWithoutTray checks.
        display_ = TestDisplay::Start({.windowManager = true, .trayHost = true});
        ASSERT_TRUE(display_);
        program_ = std::make_unique<ProgramUnderTest>(*display_);
        ASSERT_TRUE(program_->Start());
    }
    void HideToTray() {
        program_->Click(kHideButton.x, kHideButton.y);
        // Hiding counts as done only once the window is no longer viewable and the icon has
        // appeared in the panel.
        ASSERT_TRUE(Eventually([&] { return !program_->WindowViewable(); }));
        ASSERT_TRUE(Eventually([&] { return program_->TrayIconCentre().has_value(); }));
    }
    void OnIcon(const std::vector<std::string>& action) {
        const auto centre = program_->TrayIconCentre();
        ASSERT_TRUE(centre);
        // Moves to the icon's centre in root coordinates, then appends the action, so both run in
        // one xdotool call.
        std::vector<std::string> argv = {"xdotool", "mousemove", std::to_string(centre->first),
                                         std::to_string(centre->second)};
        argv.insert(argv.end(), action.begin(), action.end());
        display_->Run(argv);
    }

    std::unique_ptr<TestDisplay> display_;
    std::unique_ptr<ProgramUnderTest> program_;
};

TEST_F(TrayTest, HidesIntoTheTrayAndOnlyADoubleClickBringsItBack) {
    HideToTray();
    // A single click must not restore the window; the pause gives it time to do so, so the
    // negative check means something.
    OnIcon({"click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_FALSE(program_->WindowViewable());

    // Two clicks 80 ms apart make a double click, after which the window shows and the icon leaves
    // the panel.
    OnIcon({"click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(Eventually([&] { return program_->WindowViewable(); }));
    EXPECT_TRUE(Eventually([&] { return !program_->TrayIconCentre().has_value(); }));
}

TEST_F(TrayTest, IconMenuQuitsWritingTheConfigurationAndLeavingNoIcon) {
    HideToTray();
    const auto tip = program_->TrayIconCentre();
    ASSERT_TRUE(tip);
    // Button 3 held down on the icon opens its menu.
    OnIcon({"mousedown", "3"});
    // The menu is up while the button is still held.
    const auto menuShown = [&] {
        const auto out = program_->Query(
            {"xdotool", "search", "--onlyvisible", "--classname", "tavrel-screenshot"});
        // xdotool prints one id per line; with the main window hidden, two or more visible windows
        // of the program's class are taken as the menu being up.
        return out && std::count(out->begin(), out->end(), '\n') >= 2;
    };
    EXPECT_TRUE(Eventually(menuShown));
    display_->Run({"xdotool", "mouseup", "3"});
    // The last item of the menu quits.
    display_->Run({"xdotool", "key", "Up", "Return"});
    int status = -1;
    ASSERT_TRUE(program_->Exited(&status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(program_->folder() / "config.ini"));
    // Quitting from the menu must also take the icon out of the panel.
    EXPECT_FALSE(program_->TrayIconCentre().has_value());
}

TEST_F(TrayTest, StartInTheTrayShowsOnlyTheIcon) {
    // The fixture's program is stopped so that only the one started with startInTray is on the
    // display.
    program_->Stop();
    ProgramUnderTest inTray(*display_);
    capture::Settings settings;
    settings.outputDir = inTray.home().string();
    settings.startInTray = capture::kSet;
    settings.language = "Portugues";
    ASSERT_TRUE(persist::SaveConfigFile(inTray.folder() / "config.ini", settings).ok());
    // Started without waiting, because this program never shows its main window and the wait would
    // fail.
    ASSERT_TRUE(inTray.Start({}, false));
    EXPECT_TRUE(Eventually([&] { return inTray.TrayIconCentre().has_value(); }));
    const auto shown = inTray.Query({"xdotool", "search", "--onlyvisible", "--name", "^Tavrel"});
    // An empty search and a failed one both mean no visible window titled after the program.
    EXPECT_TRUE(!shown || shown->empty()) << *shown;
}

// The image library is loaded with the first capture; without it a capture
// makes no file and says so in the title instead of claiming success.
struct CaptureButtonCase {
    bool imagingModulePresent;
    const char* format;
    // The number of files with names not starting with a dot that the captures folder must hold
    // afterwards.
    long files;
    // Text the window title must contain once the capture has finished or failed.
    const char* titleAfter;
    std::vector<std::string> signatures = {}; // one of them starts the file
};

// Lets gtest print a case readably, e.g. "PNG with the image library".
void PrintTo(const CaptureButtonCase& c, std::ostream* os) {
    *os << c.format << (c.imagingModulePresent ? " with" : " without") << " the image library";
}

class CaptureButton : public ::testing::TestWithParam<CaptureButtonCase> {};

TEST_P(CaptureButton, WritesThroughTheImageLibraryLoadedOnDemand) {
    const auto& c = GetParam();
    auto display = TestDisplay::Start({.windowManager = true});
    ASSERT_TRUE(display);
    ProgramUnderTest program(*display);
    const fs::path captures = program.home() / "captures";
    fs::create_directories(captures);
    capture::Settings settings;
    settings.outputDir = captures.string();
    settings.language = "Portugues";
    settings.format = c.format;
    ASSERT_TRUE(persist::SaveConfigFile(program.folder() / "config.ini", settings).ok());
    if (!c.imagingModulePresent) {
        // Removing the module from the program's folder makes the on-demand load fail.
        fs::remove(program.folder() / "tavrel-imaging.so");
    }
    ASSERT_TRUE(program.Start());

    program.Click(kCaptureButton.x, kCaptureButton.y);
    const auto title = [&] {
        return program.Query({"xdotool", "getwindowname", program.window()}).value_or("");
    };
    // The file being written is a hidden temporary one until it gets its name.
    const auto files = [&] {
        return std::count_if(fs::directory_iterator(captures), fs::directory_iterator{},
                             [](const fs::directory_entry& entry) {
                                 return entry.path().filename().string().front() != '.';
                             });
    };
    // Polls until both the count and the title match. The count is checked again afterwards, so a
    // failure reports the actual number.
    EXPECT_TRUE(Eventually([&] {
        return files() == c.files && title().find(c.titleAfter) != std::string::npos;
    })) << title();
    EXPECT_EQ(files(), c.files);
    if (c.files == 1) {
        // Taken only when one file is expected. A JPG capture, for example, must be named
        // Screenshot0.jpg, the lower-cased format.
        const fs::path file = fs::directory_iterator(captures)->path();
        std::string format = c.format;
        std::transform(format.begin(), format.end(), format.begin(), ::tolower);
        EXPECT_EQ(file.filename(), "Screenshot0." + format);
        std::ifstream in(file, std::ios::binary);
        std::string head(8, '\0');
        in.read(head.data(), 8);
        // Any listed signature may start the first 8 bytes; TIF lists both byte orders, II* and
        // MM.
        EXPECT_TRUE(std::any_of(c.signatures.begin(), c.signatures.end(),
                                [&](const std::string& s) { return head.rfind(s, 0) == 0; }))
            << file;
    }
}

INSTANTIATE_TEST_SUITE_P(
    ProgramWindow, CaptureButton,
    ::testing::Values(CaptureButtonCase{true, "JPG", 1, "Pronto", {"\xFF\xD8\xFF"}},
                      CaptureButtonCase{true, "PNG", 1, "Pronto", {"\x89PNG"}},
                      CaptureButtonCase{true, "GIF", 1, "Pronto", {"GIF8"}},
                      CaptureButtonCase{true, "TIF", 1, "Pronto", {"II*", "MM"}},
                      CaptureButtonCase{true, "BMP", 1, "Pronto", {"BM"}},
                      CaptureButtonCase{false, "JPG", 0,
                                        "Falha na captura: nenhum arquivo foi gravado"}),
    [](const ::testing::TestParamInfo<CaptureButtonCase>& tested) {
        // Instance names join format and library presence, e.g. JPGWithImageLibrary.
        return std::string(tested.param.format) +
               (tested.param.imagingModulePresent ? "WithImageLibrary" : "WithoutImageLibrary");
    });

TEST(ProgramWithoutTray, HidingMinimisesTheWindowSoItCanComeBack) {
    auto display = TestDisplay::Start({.windowManager = true});
    ASSERT_TRUE(display);
    ProgramUnderTest program(*display);
    ASSERT_TRUE(program.Start());
    program.Click(kHideButton.x, kHideButton.y);
    EXPECT_TRUE(Eventually([&] {
        const auto state = program.Query({"xprop", "-id", program.window(), "WM_STATE"});
        // With no tray host, hiding must leave the window Iconic in WM_STATE, so the window
        // manager still manages it and can restore it.
        return state && state->find("Iconic") != std::string::npos;
    }));
}

} // namespace
} // namespace tavrel::test
