// The configuration through the real program: a start that cannot read its
// file ends with a message that is never empty, and leaves the file alone.
#include "tests/app/program_under_test.h"
#include "tests/support/file_contents.h"

#include <chrono>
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

TEST(ConfigProgram, ShortFileEndsTheStartWithANamedMessageAndKeepsTheFile) {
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

    display->Run({"xdotool", "key", "--window", box.substr(0, box.find('\n')), "Return"});
    int status = -1;
    ASSERT_TRUE(program.Exited(&status));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(FileContents(program.folder() / "config.ini"), bytes);
}

} // namespace
} // namespace tavrel::test
