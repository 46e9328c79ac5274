// The items of the real program's two menus, chosen as a user chooses them:
// the icon menu's restore item brings the hidden window back, the help menu
// opens the help page of the chosen language (the Portuguese one, beside the
// program, where the language has none of its own) with the desktop's viewer,
// or the about window.
#include "persist/config_file.h"
#include "tests/app/program_under_test.h"
#include "tests/support/eventually.h"
#include "tests/support/file_contents.h"
#include "tests/support/main_window_targets.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

// Line `number` (from 1) of a shipped language file.
std::string ShippedLine(const char* language, int number) {
    std::istringstream lines(
        FileContents(fs::path(TAVREL_SOURCE_DIR) / "data/language" / language));
    std::string line;
    for (int i = 0; i < number && std::getline(lines, line); ++i) {
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

struct MenuCase {
    const char* name;
    enum class Menu { Icon, Help } menu;
    std::vector<std::string> keys; // that choose the item in the open menu
    enum class Effect { WindowBack, HelpFileOpened, AboutWindow } effect;
    const char* language = "Portugues";
    const char* helpPage = "leiame.html"; // in the program folder
};

void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.name;
}

class MenuItem : public ::testing::TestWithParam<MenuCase> {
  protected:
    void SetUp() override {
        display_ = TestDisplay::Start({.windowManager = true, .trayHost = true});
        ASSERT_TRUE(display_);
        program_ = std::make_unique<ProgramUnderTest>(*display_);
        // The desktop's opener, as the program finds it on the PATH: it
        // notes what it was asked to open.
        const fs::path bin = program_->folder() / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened().string() << "'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        capture::Settings settings;
        settings.outputDir = program_->home().string();
        settings.language = GetParam().language;
        ASSERT_TRUE(persist::SaveConfigFile(program_->folder() / "config.ini", settings).ok());
        const char* path = std::getenv("PATH");
        ASSERT_TRUE(program_->Start({"PATH=" + bin.string() + ":" + (path ? path : "/usr/bin")}));
    }

    fs::path opened() const { return program_->folder() / "opened.txt"; }

    // Opens the menu: the icon's with the right button on it once the window
    // is hidden, the help menu with its button.
    void OpenMenu(MenuCase::Menu menu) {
        if (menu == MenuCase::Menu::Help) {
            program_->Click(kHelpButton.x, kHelpButton.y);
        } else {
            program_->Click(kHideButton.x, kHideButton.y);
            ASSERT_TRUE(Eventually([&] { return !program_->WindowViewable(); }));
            std::optional<std::pair<int, int>> icon;
            ASSERT_TRUE(Eventually([&] {
                icon = program_->TrayIconCentre();
                return icon.has_value();
            }));
            display_->Run({"xdotool", "mousemove", std::to_string(icon->first),
                           std::to_string(icon->second), "mousedown", "3"});
        }
        // A menu is a window of the program's own beside the main window.
        ASSERT_TRUE(Eventually([&] {
            const auto shown = program_->Query(
                {"xdotool", "search", "--onlyvisible", "--classname", "tavrel-screenshot"});
            return shown && std::count(shown->begin(), shown->end(), '\n') >= 2;
        })) << "no menu";
        if (menu == MenuCase::Menu::Icon) {
            display_->Run({"xdotool", "mouseup", "3"});
        }
    }

    bool Happened(MenuCase::Effect effect) {
        switch (effect) {
        case MenuCase::Effect::WindowBack:
            return program_->WindowViewable() && !program_->TrayIconCentre().has_value();
        case MenuCase::Effect::HelpFileOpened:
            return FileContents(opened()) ==
                   "file://" + (program_->folder() / GetParam().helpPage).string() + "\n";
        case MenuCase::Effect::AboutWindow: {
            const auto about = program_->Query(
                {"xdotool", "search", "--all", "--onlyvisible", "--pid",
                 std::to_string(program_->pid()), "--name",
                 "^" + ShippedLine((std::string(GetParam().language) + ".lng").c_str(), 71) + "$"});
            return about && !about->empty();
        }
        }
        return false;
    }

    std::unique_ptr<TestDisplay> display_;
    std::unique_ptr<ProgramUnderTest> program_;
};

TEST_P(MenuItem, DoesWhatItSays) {
    const MenuCase& c = GetParam();
    ASSERT_TRUE(fs::exists(program_->folder() / "leiame.html"));
    OpenMenu(c.menu);
    std::vector<std::string> argv = {"xdotool", "key"};
    argv.insert(argv.end(), c.keys.begin(), c.keys.end());
    display_->Run(argv);
    EXPECT_TRUE(Eventually([&] { return Happened(c.effect); }));
    if (c.effect != MenuCase::Effect::HelpFileOpened) {
        EXPECT_EQ(FileContents(opened()), "") << "the help file was opened";
    }
    if (c.effect != MenuCase::Effect::AboutWindow) {
        EXPECT_FALSE(Happened(MenuCase::Effect::AboutWindow)) << "the about window came up";
    }
}

INSTANTIATE_TEST_SUITE_P(Program, MenuItem,
                         ::testing::Values(MenuCase{"IconMenuRestore",
                                                    MenuCase::Menu::Icon,
                                                    {"Down", "Return"},
                                                    MenuCase::Effect::WindowBack},
                                           MenuCase{"HelpMenuHelp",
                                                    MenuCase::Menu::Help,
                                                    {"Down", "Return"},
                                                    MenuCase::Effect::HelpFileOpened},
                                           MenuCase{"HelpMenuHelpInEnglish",
                                                    MenuCase::Menu::Help,
                                                    {"Down", "Return"},
                                                    MenuCase::Effect::HelpFileOpened,
                                                    "English",
                                                    "language/English.html"},
                                           MenuCase{"HelpMenuHelpInSpanish",
                                                    MenuCase::Menu::Help,
                                                    {"Down", "Return"},
                                                    MenuCase::Effect::HelpFileOpened,
                                                    "Espanol",
                                                    "language/Espanol.html"},
                                           MenuCase{"HelpMenuAbout",
                                                    MenuCase::Menu::Help,
                                                    {"Down", "Down", "Return"},
                                                    MenuCase::Effect::AboutWindow}),
                         [](const ::testing::TestParamInfo<MenuCase>& tested) {
                             return tested.param.name;
                         });

} // namespace
} // namespace tavrel::test
