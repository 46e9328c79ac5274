// The configuration through the real program: a start that cannot read its
// file ends with a message that is never empty, and leaves the file alone;
// the message gives way to the session's end as to the user's key.
#include "tests/app/program_under_test.h"
#include "tests/support/file_contents.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

// The visible windows of the program whose title is exactly the text.
std::string WindowsNamed(ProgramUnderTest& program, const std::string& title) {
    return program.Query({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"})
        .value_or("");
}

// How the message is taken away: by the user's key, or by the session ending
// (log-out while the message waits), which must not wait for a click.
struct MessageEndCase {
    const char* name;
    bool bySignal;
};

void PrintTo(const MessageEndCase& c, std::ostream* os) {
    *os << c.name;
}

class ConfigProgram : public ::testing::TestWithParam<MessageEndCase> {};

TEST_P(ConfigProgram, ShortFileEndsTheStartWithANamedMessageAndKeepsTheFile) {
    auto display = TestDisplay::Start({.windowManager = true});
    ASSERT_TRUE(display);
    ProgramUnderTest program(*display);
    // Twenty lines: the first nineteen values are applied, line 21 is missing.
    std::string bytes =
        "TVR-V1.7\r\n/tmp\r\nF12\r\nF11\r\nF10\r\nJPG\r\n80\r\nScreenshot#\r\n0\r\n"
        "0\r\n1024\r\n768\r\n0\r\n100\r\nTrue\r\nFalse\r\nBilinear +\r\n1\r\n0\r\n0\r\n";
    std::ofstream(program.folder() / "config.ini", std::ios::binary) << bytes;

    ASSERT_TRUE(program.Start({}, false));
    // The message box; the main window never appears.
    std::string box;
    for (int i = 0; i < 250 && box.empty(); ++i) {
        box = WindowsNamed(program, "Tavrel Screenshot");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(box.empty()) << "no failure message";
    EXPECT_TRUE(WindowsNamed(program, "Tavrel Screenshot - .*").empty()) << "main window shown";

    if (GetParam().bySignal) {
        ASSERT_EQ(::kill(program.pid(), SIGTERM), 0);
    } else {
        display->Run({"xdotool", "key", "--window", box.substr(0, box.find('\n')), "Return"});
    }
    int status = -1;
    ASSERT_TRUE(program.Exited(&status, 10000)) << "the message still waits";
    EXPECT_EQ(status, 1);
    EXPECT_EQ(FileContents(program.folder() / "config.ini"), bytes);
}

INSTANTIATE_TEST_SUITE_P(MessageTakenAway, ConfigProgram,
                         ::testing::Values(MessageEndCase{"ByTheUser", false},
                                           MessageEndCase{"BySigterm", true}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tavrel::test
