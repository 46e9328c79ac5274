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
    const std::size_t start = entry.find("\nExec=");
    if (start == std::string::npos) {
        return "(no Exec)";
    }
    const std::size_t end = entry.find('\n', start + 1);
    const std::string raw = entry.substr(start + 6, end - start - 6);
    std::string value;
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
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return "(not quoted: " + value + ")";
    }
    std::string argument;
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

struct SyncCase {
    const char* what;
    int state;
    const char* before; // the entry's contents, null when there is none
    bool after;         // whether an entry exists afterwards
    bool ours;          // whether it then starts this program
};

std::ostream& operator<<(std::ostream& out, const SyncCase& c) {
    return out << c.what;
}

class SyncRunValueTest : public testing::TestWithParam<SyncCase> {};

TEST_P(SyncRunValueTest, FollowsTheCheckBox) {
    const SyncCase& c = GetParam();
    const TestFolder folder;
    const fs::path entry = AutostartEntryPath(folder.path());
    const std::string self = "/opt/tavrel/tavrel-screenshot";
    if (c.before != nullptr) {
        fs::create_directories(entry.parent_path());
        std::ofstream(entry, std::ios::binary) << c.before;
    }

    const ui::FileStatus status = SyncRunValue(c.state, entry, self);

    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(RunValueExists(entry), c.after);
    if (c.after && c.ours) {
        EXPECT_EQ(ExecutableOf(test::FileContents(entry)), self);
    } else if (c.after) {
        EXPECT_EQ(test::FileContents(entry), c.before) << "an entry of another path was rewritten";
    }
}

constexpr const char* kOtherEntry = "[Desktop Entry]\nType=Application\nName=T\nExec=/old/path\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SyncRunValueTest,
    testing::Values(SyncCase{"checked creates a missing entry", 1, nullptr, true, true},
                    SyncCase{"checked leaves another path alone", 1, kOtherEntry, true, false},
                    SyncCase{"clear removes the entry", 0, kOtherEntry, false, false},
                    SyncCase{"greyed counts as clear", 2, kOtherEntry, false, false},
                    SyncCase{"clear without entry does nothing", 0, nullptr, false, false}));

TEST(AutostartEntryTest, DeletingAMissingEntryIsNoFailure) {
    const TestFolder folder;
    EXPECT_TRUE(DeleteRunValue(folder / "none.desktop").ok());
}

} // namespace
} // namespace tavrel::persist
