// The language a start of the real program takes: a first start speaks
// Portuguese and keeps it, a start without any language file runs with empty
// texts, and one whose files hold neither its language nor Portuguese ends.
#include "tests/app/program_under_test.h"
#include "tests/support/eventually.h"
#include "tests/support/file_contents.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

// Line `number` (from 1) of a file of CR LF lines; empty past its end.
std::string LineOf(const std::string& bytes, int number) {
    std::istringstream lines(bytes);
    std::string line;
    for (int i = 0; i < number; ++i) {
        if (!std::getline(lines, line)) {
            return {};
        }
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

std::string ShippedLine(const char* language, int number) {
    return LineOf(FileContents(fs::path(TAVREL_SOURCE_DIR) / "data/language" / language), number);
}

std::string Title(ProgramUnderTest& program) {
    std::string title = program.Query({"xdotool", "getwindowname", program.window()}).value_or("");
    if (!title.empty() && title.back() == '\n') {
        title.pop_back();
    }
    return title;
}

// The visible windows of the program whose title matches the pattern.
std::string WindowsNamed(ProgramUnderTest& program, const std::string& pattern) {
    return program
        .Query({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                std::to_string(program.pid()), "--name", pattern})
        .value_or("");
}

TEST(StartupLanguage, AFirstStartSpeaksPortugueseAndKeepsItAtTheEnd) {
    auto display = TestDisplay::Start({.windowManager = true});
    ASSERT_TRUE(display);
    ProgramUnderTest program(*display);
    ASSERT_FALSE(fs::exists(program.folder() / "config.ini"));
    ASSERT_TRUE(fs::exists(program.folder() / "language/English.lng"));
    ASSERT_TRUE(program.Start());

    // The title's status word is the idle text of the Portuguese file.
    const std::string idle = ShippedLine("Portugues.lng", 78);
    ASSERT_FALSE(idle.empty());
    ASSERT_NE(idle, ShippedLine("English.lng", 78));
    EXPECT_TRUE(Eventually([&] { return Title(program) == "Tavrel Screenshot - " + idle; }))
        << Title(program);

    const auto quit = program.RunAgain({"--quit"});
    EXPECT_EQ(quit.status, 0) << quit.err;
    int status = -1;
    ASSERT_TRUE(program.Exited(&status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(LineOf(FileContents(program.folder() / "config.ini"), 22), "Portugues");
}

struct FolderCase {
    const char* name;
    bool folderPresent;
    std::vector<const char*> files; // kept in the language folder
    bool runs;                      // or ends with the language message
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class LanguageFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(LanguageFolder, DecidesWhetherTheStartGoesOn) {
    const FolderCase& c = GetParam();
    auto display = TestDisplay::Start({.windowManager = true});
    ASSERT_TRUE(display);
    ProgramUnderTest program(*display);
    const fs::path folder = program.folder() / "language";
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (std::find(c.files.begin(), c.files.end(), entry.path().filename()) == c.files.end()) {
            fs::remove(entry.path());
        }
    }
    if (!c.folderPresent) {
        fs::remove(folder);
    }
    ASSERT_TRUE(program.Start({}, c.runs));

    if (c.runs) {
        // No language: every text is empty, the title its fixed start alone.
        EXPECT_TRUE(Eventually([&] { return Title(program) == "Tavrel Screenshot - "; }))
            << Title(program);
        EXPECT_EQ(WindowsNamed(program, "^Error$"), "") << "a message came up";
        const auto quit = program.RunAgain({"--quit"});
        EXPECT_EQ(quit.status, 0) << quit.err;
        int status = -1;
        ASSERT_TRUE(program.Exited(&status));
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(fs::exists(program.folder() / "config.ini"));
        return;
    }
    std::string box;
    ASSERT_TRUE(Eventually([&] {
        box = WindowsNamed(program, "^Error$");
        return !box.empty();
    })) << "no message";
    EXPECT_EQ(WindowsNamed(program, "^Tavrel Screenshot - "), "") << "the main window came up";
    display->Run({"xdotool", "key", "--window", box.substr(0, box.find('\n')), "Return"});
    int status = -1;
    ASSERT_TRUE(program.Exited(&status));
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(fs::exists(program.folder() / "config.ini")) << "an ended start wrote its options";
}

INSTANTIATE_TEST_SUITE_P(
    Program, LanguageFolder,
    ::testing::Values(FolderCase{"Missing", false, {}, true}, FolderCase{"Empty", true, {}, true},
                      FolderCase{"WithoutPortuguese", true, {"English.lng", "Espanol.lng"}, false}),
    [](const ::testing::TestParamInfo<FolderCase>& tested) { return tested.param.name; });

} // namespace
} // namespace tavrel::test
