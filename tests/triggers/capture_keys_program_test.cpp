// The region and item keys of the real program, typed as on a real keyboard
// (the program runs inside Xephyr): the region key freezes the screen under
// the overlay, the item key opens the window picker, whichever keys the
// configuration chose.
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/program_under_test.h"
#include "tests/triggers/nested_display.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

// One parameter set: the two hotkeys written to the configuration, the key then typed, and the
// window it must open.
struct KeyCase {
    const char* name;
    const char* regionKey;
    const char* itemKey;
    const char* pressed; // an xdotool key name
    enum class Opens { Overlay, Picker } opens;
};

// Lets gtest print a case by its name.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class CaptureKey : public ::testing::TestWithParam<KeyCase> {
  protected:
    // The order matters: the outer display comes first, then the program's folder, then the nested
    // display on both, and only then is the configuration written and the program started with the
    // nested display's environment.
    void SetUp() override {
        outer_ = TestDisplay::Start();
        ASSERT_TRUE(outer_);
        program_ = std::make_unique<ProgramUnderTest>(*outer_);
        nested_ = std::make_unique<NestedDisplay>(*outer_, program_->folder());
        ASSERT_TRUE(nested_->ready());
        capture::Settings settings;
        settings.outputDir = program_->home().string();
        settings.language = "Portugues";
        settings.regionHotkey = GetParam().regionKey;
        settings.itemHotkey = GetParam().itemKey;
        // The configuration carries the case's two keys and an output folder in the program's
        // home, which the test later searches for captures.
        ASSERT_TRUE(persist::SaveConfigFile(program_->folder() / "config.ini", settings).ok());
        ASSERT_TRUE(program_->Start({nested_->environment()}, false));
        // Waits, with a limit of 20000 given to Eventually, until the name of a shown window
        // contains the main window's title.
        ASSERT_TRUE(Eventually(
            [&] {
                return Shows([](const std::string& window) {
                    return window.find(" Tavrel Screenshot - ") != std::string::npos;
                });
            },
            20000))
            << "the main window did not come up";
    }

    // The program's windows shown on the nested display, as
    // "WIDTHxHEIGHT name" lines.
    std::vector<std::string> Shown() {
        std::string ids;
        // xdotool lists the ids of the program's visible windows, one per line.
        nested_->Run(
            {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(program_->pid())}, &ids);
        std::vector<std::string> shown;
        std::istringstream lines(ids);
        for (std::string id; std::getline(lines, id);) {
            std::string info;
            // A window that xwininfo cannot describe is skipped.
            if (nested_->Run({"xwininfo", "-id", id}, &info) != 0) {
                continue;
            }
            // Returns the text after the key up to the end of its line, or an empty string when
            // xwininfo printed no such field.
            const auto field = [&](const std::string& key) {
                const auto at = info.find(key);
                return at == std::string::npos
                           ? std::string()
                           : info.substr(at + key.size(), info.find('\n', at) - at - key.size());
            };
            // The window name is the first double-quoted text in xwininfo's output.
            const auto quote = info.find('"');
            const std::string name =
                quote == std::string::npos
                    ? std::string()
                    : info.substr(quote + 1, info.find('"', quote + 1) - quote - 1);
            shown.push_back(field("Width: ") + "x" + field("Height: ") + " " + name);
        }
        return shown;
    }
    bool Shows(const std::function<bool(const std::string&)>& window) {
        const auto shown = Shown();
        return std::any_of(shown.begin(), shown.end(), window);
    }

    std::unique_ptr<TestDisplay> outer_;
    std::unique_ptr<ProgramUnderTest> program_;
    std::unique_ptr<NestedDisplay> nested_;
};

// The overlay covers the whole nested screen; the picker is titled "Target".
bool IsOverlay(const std::string& window) {
    // Starts with 800x600, the size of the whole nested screen that the overlay covers.
    return window.rfind("800x600 ", 0) == 0;
}
bool IsPicker(const std::string& window) {
    return window.ends_with(" Target");
}

TEST_P(CaptureKey, OpensWhatItsListNames) {
    const KeyCase& c = GetParam();
    // Sends the key through xdotool on the nested display, as a keyboard press.
    nested_->Type({"key", c.pressed});
    const bool overlay = c.opens == KeyCase::Opens::Overlay;
    EXPECT_TRUE(Eventually([&] { return Shows(overlay ? IsOverlay : IsPicker); }, 20000))
        << c.pressed << " opened nothing";
    // Checked only after the expected window has appeared, so the other one had the same time to
    // show.
    EXPECT_FALSE(Shows(overlay ? IsPicker : IsOverlay)) << c.pressed << " opened the other one too";
    // Neither one captures by itself.
    EXPECT_FALSE(std::any_of(fs::directory_iterator(program_->home()), fs::directory_iterator(),
                             [](const fs::directory_entry& entry) {
                                 // rfind from position 0 tests whether a name starts with
                                 // Screenshot; no such file may appear in the output folder.
                                 return entry.path().filename().string().rfind("Screenshot", 0) ==
                                        0;
                             }));
}

// Default keys F11 and F10 and chosen keys F5 and F6, one press for each case; the last argument
// names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Program, CaptureKey,
    ::testing::Values(KeyCase{"DefaultRegionKey", "F11", "F10", "F11", KeyCase::Opens::Overlay},
                      KeyCase{"DefaultItemKey", "F11", "F10", "F10", KeyCase::Opens::Picker},
                      KeyCase{"ChosenRegionKey", "F5", "F6", "F5", KeyCase::Opens::Overlay},
                      KeyCase{"ChosenItemKey", "F5", "F6", "F6", KeyCase::Opens::Picker}),
    [](const ::testing::TestParamInfo<KeyCase>& tested) { return tested.param.name; });

} // namespace
} // namespace tavrel::test
