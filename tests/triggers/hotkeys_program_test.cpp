// The capture keys of the real program, pressed as on a real keyboard: the
// program runs inside Xephyr, which is a window of a private Xvfb. Keys typed
// on the Xvfb while that window has the focus reach the programs inside from
// "Xephyr virtual keyboard", not from XTEST. Captures land in the program's
// home folder, where they are counted.
#include "tests/app/program_under_test.h"
#include "tests/triggers/nested_display.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

class HotkeysInProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        outer_ = TestDisplay::Start();
        ASSERT_TRUE(outer_);
        program_ = std::make_unique<ProgramUnderTest>(*outer_);
        nested_ = std::make_unique<NestedDisplay>(*outer_, program_->folder());
        ASSERT_TRUE(nested_->ready());
        ASSERT_TRUE(program_->Start({nested_->environment()}, false));
        ASSERT_TRUE(Eventually(
            [&] {
                std::string out;
                nested_->Run({"xdotool", "search", "--onlyvisible", "--name", "^Tavrel Screenshot"},
                             &out);
                return !out.empty();
            },
            20000));
    }

    // Starts another application that takes the focus inside and records
    // the keys it gets; with grab it holds the keyboard as an open menu does.
    void StartRecorder(bool grab) {
        std::vector<std::string> argv = {BuildDir() + "/tests/triggers/key_recorder",
                                         recording().string()};
        if (grab) {
            argv.push_back("--grab");
        }
        nested_->Spawn(argv);
        ASSERT_TRUE(
            Eventually([&] { return ReadFile(recording()).rfind("ready\n", 0) == 0; }, 20000));
    }
    fs::path recording() const { return program_->folder() / "keys.txt"; }
    long Recorded(const std::string& line) const {
        const std::string text = ReadFile(recording());
        long count = 0;
        for (std::size_t at = text.find(line + "\n"); at != std::string::npos;
             at = text.find(line + "\n", at + 1)) {
            count += at == 0 || text[at - 1] == '\n' ? 1 : 0;
        }
        return count;
    }

    int Captures() const {
        const auto& home = program_->home();
        return static_cast<int>(
            std::count_if(fs::directory_iterator(home), fs::directory_iterator(), [](auto& entry) {
                const std::string name = entry.path().filename().string();
                return name.rfind("Screenshot", 0) == 0 && entry.path().extension() == ".jpg";
            }));
    }

    // The captures the steps made. One more F12 tap follows them; as keys
    // are handled in order, its capture comes last, so the count is waited
    // for until it includes that capture, then given a moment to show any
    // capture too many.
    int CapturesMadeBy(const std::function<void()>& steps, int expected) {
        const int before = Captures();
        steps();
        // A press right after a release of the same key would count as a
        // repeat of a held key.
        nested_->Type({"sleep", "0.1", "key", "F12"});
        Eventually([&] { return Captures() >= before + expected + 1; }, 20000);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return Captures() - before - 1;
    }

    std::unique_ptr<TestDisplay> outer_;
    std::unique_ptr<ProgramUnderTest> program_;
    std::unique_ptr<NestedDisplay> nested_;
};

constexpr const char* kF12Press = "press ffc9";
constexpr const char* kF12Release = "release ffc9";

TEST_F(HotkeysInProgram, EachReleaseCapturesOnceAndTheKeyStillReachesTheFocusedApplication) {
    StartRecorder(false);
    struct Step {
        const char* what;
        std::vector<std::string> keys;
        int captures;
    };
    const Step steps[] = {
        {"a tap", {"key", "F12"}, 1},
        {"Ctrl and Shift change nothing",
         {"key", "ctrl+F12", "sleep", "0.1", "key", "shift+F12"},
         2},
        {"Caps Lock on changes nothing",
         {"key", "Caps_Lock", "sleep", "0.1", "key", "F12", "sleep", "0.1", "key", "Caps_Lock"},
         1},
        {"a key that is no capture key", {"key", "F5"}, 0},
        // Armed by Alt+F12, the key starts and stops the timer instead of
        // capturing; Alt+F12 again turns auto-capture off.
        {"Alt toggles auto-capture",
         {"keydown", "Alt_L", "key",   "F12", "keyup", "Alt_L", "sleep", "0.1",
          "key",     "F12",   "sleep", "0.1", "key",   "F12",   "sleep", "0.1",
          "keydown", "Alt_L", "key",   "F12", "keyup", "Alt_L"},
         0},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(CapturesMadeBy([&] { nested_->Type(step.keys); }, step.captures), step.captures)
            << step.what;
    }
    EXPECT_GE(Recorded(kF12Press), 1);
    EXPECT_EQ(Recorded(kF12Press), Recorded(kF12Release));
}

TEST_F(HotkeysInProgram, AltGrSwitchesAutoCaptureOnAKeyboardWhoseRightAltIsAltGr) {
    // A German keyboard, outside and inside: its right Alt key (108 on evdev
    // keyboards) is AltGr, and it has no other right Alt. German outside too,
    // since Xephyr presses inside whatever key gives a modifier that the outer
    // event carries: a US Alt_R outside would arrive as Alt_L.
    ASSERT_EQ(outer_->Run({"setxkbmap", "-layout", "de"}), 0);
    ASSERT_EQ(nested_->Run({"setxkbmap", "-layout", "de"}), 0);
    std::string rightAlt;
    nested_->Run({"sh", "-c", "xmodmap -pke | awk '$2 == 108 { print $4 }'"}, &rightAlt);
    ASSERT_EQ(Trimmed(rightAlt), "ISO_Level3_Shift");
    // As with Alt: armed by AltGr+F12, the key starts and stops the timer;
    // AltGr+F12 again turns auto-capture off. None of it captures.
    const std::string altGr = "ISO_Level3_Shift";
    EXPECT_EQ(CapturesMadeBy(
                  [&] {
                      nested_->Type({"keydown", altGr, "key",   "F12", "keyup",   altGr,
                                     "sleep",   "0.1", "key",   "F12", "sleep",   "0.1",
                                     "key",     "F12", "sleep", "0.1", "keydown", altGr,
                                     "key",     "F12", "keyup", altGr});
                  },
                  0),
              0);
}

TEST_F(HotkeysInProgram, AHeldKeyCapturesOnceWhenReleased) {
    StartRecorder(false);
    const long pressesBefore = Recorded(kF12Press);
    EXPECT_EQ(CapturesMadeBy(
                  [&] {
                      nested_->Type({"keydown", "F12", "sleep", "1.5", "keyup", "F12"});
                  },
                  1),
              1);
    // The key did repeat while held: the focused application saw it.
    EXPECT_GT(Recorded(kF12Press) - pressesBefore, 3);
}

TEST_F(HotkeysInProgram, KeysSentBySoftwareCaptureNothing) {
    EXPECT_EQ(CapturesMadeBy([&] { nested_->Run({"xdotool", "key", "F12"}); }, 0), 0);
    EXPECT_EQ(CapturesMadeBy(
                  [&] {
                      nested_->Run({"xdotool", "keydown", "Alt_L", "key", "F12", "keyup", "Alt_L"});
                  },
                  0),
              0);
}

TEST_F(HotkeysInProgram, CapturesWhileAnotherApplicationHoldsTheKeyboard) {
    StartRecorder(true);
    EXPECT_EQ(CapturesMadeBy([&] { nested_->Type({"key", "F12"}); }, 1), 1);
    // The application holding the keyboard got the key as well.
    EXPECT_GE(Recorded(kF12Release), 1);
}

} // namespace
} // namespace tavrel::test
