// The real program and the image module it loads with a capture: a module
// that is missing for a moment (a package upgrade replacing it under the
// running program) costs that capture, not every later one.
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/program_under_test.h"
#include "tests/support/eventually.h"
#include "tests/support/main_window_targets.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

// The module is moved aside before the program starts, so the first capture finds it missing.
// Putting it back before the second capture checks that the failure was not remembered and that
// the module is loaded again.
TEST(ImagingModule, MissingModuleIsLoadedAgainWithTheNextCapture) {
    auto display = TestDisplay::Start({.windowManager = true});
    ASSERT_TRUE(display);
    ProgramUnderTest program(*display);
    const fs::path captures = program.home() / "captures";
    fs::create_directories(captures);
    capture::Settings settings;
    settings.outputDir = captures.string();
    settings.language = "English";
    settings.format = "PNG";
    // The settings go into config.ini beside the program, with the capture folder that the checks
    // below list.
    ASSERT_TRUE(persist::SaveConfigFile(program.folder() / "config.ini", settings).ok());
    const fs::path module = program.folder() / "tavrel-imaging.so";
    const fs::path aside = program.home() / "tavrel-imaging.so";
    // fs::rename throws if it fails, so a missing module file stops the test here instead of
    // making the first capture fail for some other reason.
    fs::rename(module, aside);
    ASSERT_TRUE(program.Start());

    const auto title = [&] {
        return program.Query({"xdotool", "getwindowname", program.window()}).value_or("");
    };
    const auto captured = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(captures)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto standardCapture = [&] { program.Click(kCaptureButton.x, kCaptureButton.y); };

    // The first capture must fail, which the program shows in its window title, and it must leave
    // no file.
    standardCapture();
    EXPECT_TRUE(Eventually([&] { return title().find("Capture failed") != std::string::npos; }))
        << title();
    EXPECT_TRUE(captured().empty());

    fs::rename(aside, module);
    standardCapture();
    EXPECT_TRUE(
        Eventually([&] { return captured() == std::vector<std::string>{"Screenshot0.png"}; }));
    // After a capture succeeds, the title must no longer name the earlier failure.
    EXPECT_TRUE(Eventually([&] { return title().find("Capture failed") == std::string::npos; }))
        << title();

    // The third capture must be named Screenshot1.png, so the failed first capture used no number
    // and the counter moved on once.
    standardCapture();
    EXPECT_TRUE(Eventually([&] {
        return captured() == std::vector<std::string>{"Screenshot0.png", "Screenshot1.png"};
    }));
}

} // namespace
} // namespace tavrel::test
