/*
 * Checks that the autostart entry written for a path passes desktop-file-validate and, once its
 * Exec value is unescaped as a desktop environment would, starts exactly that path. The paths
 * cover spaces, quotes, percent and dollar signs, backquotes, backslashes and non-ASCII letters.
 * SyncRunValue is checked to create or delete the entry as the check box changes, while leaving
 * entries it did not write untouched. ExecutableOf and Validate are the test's own readers of a
 * written entry.
 */
#include "persist/autostart_entry.h"
#include "tests/support/file_contents.h"

#include "tests/ui/test_folder.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace tavrel::persist {
namespace {

namespace fs = std::filesystem;
using ui::test::TestFolder;

// What a desktop environment starts from an entry: the Exec value with the
// file-level escapes undone, then the one quoted argument unquoted.
std::string ExecutableOf(const std::string& entry) {
    // Exec is searched for after a newline, so it is not found on the file's first line. The value
    // runs to the next newline or to the end of the text.
    const std::size_t start = entry.find("\nExec=");
    if (start == std::string::npos) {
        return "(no Exec)";
    }
    const std::size_t end = entry.find('\n', start + 1);
    const std::string raw = entry.substr(start + 6, end - start - 6);
    std::string value;
    // First pass: the file's own escapes, where \s is a space and any other escaped character
    // stands for itself, so a doubled backslash becomes one.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size()) {
            const char next = raw[++i];
            value += next == 'n'   ? '\n'
                     : next == 't' ? '\t'
                     : next == 'r' ? '\r'
                     : next == 's' ? ' '
                                   : next;
        } else {
            value += raw[i];
        }
    }
    // The whole command must be one double-quoted argument. Anything else is returned in the text
    // so the mismatch shows in the failure.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return "(not quoted: " + value + ")";
    }
    std::string argument;
    // Second pass, inside the quotes: a backslash keeps the next character literally, and %%
    // stands for one percent sign. The i + 2 bound keeps the closing quote from being taken as an
    // escaped character.
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size()) {
            argument += value[++i];
        } else if (value[i] == '%' && value[i + 1] == '%') {
            argument += value[++i];
        } else {
            argument += value[i];
        }
    }
    return argument;
}

// desktop-file-validate's verdict: its exit status and what it printed.
std::pair<int, std::string> Validate(const fs::path& file) {
    // 2>&1 joins warnings and errors to stdout, so one text can be searched for the word error.
    const std::string command = "desktop-file-validate '" + file.string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return {-1, "cannot run desktop-file-validate"};
    }
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = ::pclose(pipe);
    // pclose returns the wait status, and a shell that a signal ended counts as -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class DesktopEntryTest : public testing::TestWithParam<const char*> {};

TEST_P(DesktopEntryTest, ValidEntryThatStartsExactlyThatPath) {
    const TestFolder folder;
    const fs::path entry = AutostartEntryPath(folder / "config");
    const ui::FileStatus status = SetRunValue(entry, GetParam());
    ASSERT_TRUE(status.ok()) << status.error;

    const std::string text = test::FileContents(entry);
    EXPECT_EQ(ExecutableOf(text), GetParam()) << text;
    const auto [exitStatus, output] = Validate(entry);
    EXPECT_EQ(exitStatus, 0) << output << text;
    EXPECT_EQ(output.find("error"), std::string::npos) << output << text;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopEntryTest,
    testing::Values("/opt/tavrel/tavrel-screenshot",
                    "/home/ana/Meus programas/Tavrel Screenshot/tavrel-screenshot",
                    "/home/ana/100% \"certo\"/$HOME `x` back\\slash/tavrel",
                    "/home/ana/Área de trabalho/tavrel"));

TEST(AutostartEntryTest, LivesInTheAutostartFolder) {
    EXPECT_EQ(AutostartEntryPath("/home/ana/.config"),
              "/home/ana/.config/autostart/tavrel-screenshot.desktop");
}

// Who made the entry that is there before.
enum class Maker { None, Program, OlderProgram, User };

struct SyncCase {
    const char* what;
    int before; // the check box at the last save, or as the file gave it
    // The check box now: 0 clear, 1 set, 2 greyed, as the cases below use them.
    int now;
    Maker maker;
    bool after; // whether an entry exists afterwards
};

std::ostream& operator<<(std::ostream& out, const SyncCase& c) {
    return out << c.what;
}

class SyncRunValueTest : public testing::TestWithParam<SyncCase> {};

TEST_P(SyncRunValueTest, FollowsChangesOfTheCheckBoxAndKeepsTheUsersEntry) {
    const SyncCase& c = GetParam();
    const TestFolder folder;
    const fs::path entry = AutostartEntryPath(folder.path());
    const std::string self = "/opt/tavrel/tavrel-screenshot";
    // What a user, or a desktop's start-up settings, makes: a copy of the
    // program's menu entry.
    const std::string users =
        "[Desktop Entry]\nType=Application\nName=Tavrel Screenshot\n"
        "Exec=/opt/tavrel/tavrel-screenshot\nX-GNOME-Autostart-enabled=true\n";
    // What the program wrote before it marked its entries, from another place.
    const std::string older = "[Desktop Entry]\nType=Application\nName=Tavrel Screenshot\n"
                              "Comment=Captures the screen, a region or a window with one key\n"
                              "Exec=\"/home/ana/tavrel/tavrel-screenshot\"\nTerminal=false\n";
    std::string contents;
    switch (c.maker) {
    case Maker::None:
        break;
    case Maker::Program:
        contents = DesktopEntryText(self);
        break;
    case Maker::OlderProgram:
        contents = older;
        break;
    case Maker::User:
        contents = users;
        break;
    }
    if (c.maker != Maker::None) {
        fs::create_directories(entry.parent_path());
        std::ofstream(entry, std::ios::binary) << contents;
    }

    // SyncRunValue acts only on a change. Going to set creates an entry only where none exists.
    // Going from set to clear or greyed deletes only an entry the program wrote, for this path or
    // another. An unchanged box touches nothing.
    const ui::FileStatus status = SyncRunValue(c.before, c.now, entry, self);

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(RunValueExists(entry), c.after);
    // A new entry must start self and be marked as the program's own. A kept entry must stay byte
    // for byte as it was.
    if (c.after && c.maker == Maker::None) {
        EXPECT_EQ(ExecutableOf(test::FileContents(entry)), self);
        EXPECT_TRUE(IsOwnEntry(entry));
    } else if (c.after) {
        EXPECT_EQ(test::FileContents(entry), contents) << "an existing entry was rewritten";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncRunValueTest,
    testing::Values(
        SyncCase{"set creates a missing entry", 0, 1, Maker::None, true},
        SyncCase{"set leaves the user's entry alone", 0, 1, Maker::User, true},
        SyncCase{"set leaves an entry of another path alone", 1, 1, Maker::OlderProgram, true},
        SyncCase{"clearing removes the program's entry", 1, 0, Maker::Program, false},
        SyncCase{"clearing removes what an older program wrote", 1, 0, Maker::OlderProgram, false},
        SyncCase{"greying counts as clearing", 1, 2, Maker::Program, false},
        SyncCase{"clearing keeps the user's entry", 1, 0, Maker::User, true},
        SyncCase{"a save with the box clear keeps the user's entry", 0, 0, Maker::User, true},
        SyncCase{"a save with the box clear does nothing, even to the program's entry", 0, 0,
                 Maker::Program, true},
        SyncCase{"a save with the box greyed does nothing", 2, 2, Maker::Program, true},
        SyncCase{"clearing without an entry does nothing", 1, 0, Maker::None, false}));

// A missing entry is no error, so clearing twice, or clearing before any save, reports success.
TEST(AutostartEntryTest, DeletingAMissingEntryIsNoFailure) {
    const TestFolder folder;
    EXPECT_TRUE(DeleteRunValue(folder / "none.desktop").ok());
}

} // namespace
} // namespace tavrel::persist
