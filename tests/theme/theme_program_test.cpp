// The themes on the real program, started on a private display as a user
// starts it, in a program folder of its own with the themes of the build.
#include "tests/app/gui_test_support.h"
#include "tests/app/program_under_test.h"
#include "tests/support/eventually.h"
#include "tests/support/main_window_targets.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

struct Pixel {
    int r = -1, g = -1, b = -1;
    friend bool operator==(const Pixel&, const Pixel&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Pixel& p) {
        return out << "rgb(" << p.r << "," << p.g << "," << p.b << ")";
    }
};

Pixel At(const Rgb& image, int x, int y) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        return {};
    }
    const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                    static_cast<std::size_t>(x)) *
                   3;
    return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2]};
}

// Points of the window where nothing covers the background picture: the
// sidebar beside the page buttons, the window right of the option pages.
const std::vector<std::pair<int, int>> kBareBackground = {{112, 200}, {545, 300}};

class ThemeProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = TestDisplay::Start({.windowManager = true});
        ASSERT_TRUE(display_);
        program_ = std::make_unique<ProgramUnderTest>(*display_);
    }

    // Where the window's client area is on the screen.
    std::pair<int, int> Origin() {
        const auto out = program_->Query({"xwininfo", "-id", program_->window()});
        auto number = [&](const std::string& label) {
            const auto at = out ? out->find(label) : std::string::npos;
            return at == std::string::npos ? -1 : std::atoi(out->c_str() + at + label.size());
        };
        return {number("Absolute upper-left X:"), number("Absolute upper-left Y:")};
    }

    // Whether the window shows the background picture of a theme where
    // nothing covers it.
    bool ShowsBackgroundOf(const std::string& theme) {
        // The background is the picture on the theme file's first line.
        std::ifstream list(program_->folder() / "theme" / (theme + ".txt"));
        std::string first;
        std::getline(list, first);
        if (!first.empty() && first.back() == '\r') {
            first.pop_back();
        }
        const Rgb picture = ReadImageFile(program_->folder() / "theme" / first);
        const auto [left, top] = Origin();
        const Rgb screen = ReadScreen(display_->name());
        for (const auto& [x, y] : kBareBackground) {
            if (At(screen, left + x, top + y) != At(picture, x, y)) {
                return false;
            }
        }
        return true;
    }

    std::string ConfigLine(int number) {
        std::ifstream in(program_->folder() / "config.ini", std::ios::binary);
        std::string line;
        for (int i = 0; i < number && std::getline(in, line); ++i) {
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        return line;
    }

    std::unique_ptr<TestDisplay> display_;
    std::unique_ptr<ProgramUnderTest> program_;
};

TEST_F(ThemeProgram, ShowsTheDefaultThemeFromTheStart) {
    ASSERT_TRUE(program_->Start());
    EXPECT_TRUE(Eventually([&] { return ShowsBackgroundOf("Default"); }));
    EXPECT_FALSE(ShowsBackgroundOf("Dark"));
}

TEST_F(ThemeProgram, AThemeChosenInTheListIsOnTheWindowAfterARestart) {
    ASSERT_TRUE(program_->Start());
    ASSERT_TRUE(Eventually([&] { return ShowsBackgroundOf("Default"); }));

    // The options page, its theme list, the entry after "Default".
    program_->Click(kOptionsPageButton.x, kOptionsPageButton.y);
    program_->Click(kThemeList.x, kThemeList.y);
    display_->Run({"xdotool", "sleep", "0.3", "key", "Down", "Return"});
    const auto notice = [&] {
        const auto out =
            program_->Query({"xdotool", "search", "--onlyvisible", "--name", "^Restart$"});
        return out && !out->empty();
    };
    ASSERT_TRUE(Eventually(notice));
    display_->Run({"xdotool", "key", "Return"});
    ASSERT_TRUE(Eventually([&] { return !notice(); }));
    // Nothing changes while the program runs.
    EXPECT_TRUE(ShowsBackgroundOf("Default"));

    display_->Run({"xdotool", "windowactivate", "--sync", program_->window(), "key", "alt+F4"});
    int status = -1;
    ASSERT_TRUE(program_->Exited(&status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ConfigLine(25), "Dark");

    ASSERT_TRUE(program_->Start());
    EXPECT_TRUE(Eventually([&] { return ShowsBackgroundOf("Dark"); }));
    EXPECT_FALSE(notice());
}

// A picture of the theme that is a FIFO (left by a tool, or a link gone
// wrong) is a picture that cannot be read, not a start that waits for a
// writer for ever.
TEST_F(ThemeProgram, AFifoAmongThePicturesDoesNotHoldTheStart) {
    const fs::path background = program_->folder() / "theme" / "Default" / "background.bmp";
    ASSERT_TRUE(fs::remove(background));
    ASSERT_EQ(::mkfifo(background.c_str(), 0600), 0);
    ASSERT_TRUE(program_->Start());
    EXPECT_TRUE(program_->WindowViewable());
}

} // namespace
} // namespace tavrel::test
