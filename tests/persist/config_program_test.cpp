// The configuration through the real program: a start that cannot read its
// file ends with a message that is never empty, and leaves the file alone;
// the message gives way to the session's end as to the user's key. A first
// start, with no file, sizes the standard capture for the screen it finds.
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/program_under_test.h"
#include "tests/support/eventually.h"
#include "tests/support/file_contents.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(Eventually([&] {
        box = WindowsNamed(program, "Tavrel Screenshot");
        return !box.empty();
    })) << "no failure message";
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

// The width and height in a JPEG file's frame header; zero when none is
// found.
std::pair<int, int> JpegSize(const fs::path& file) {
    const std::string bytes = FileContents(file);
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    std::size_t at = 2;
    while (at + 9 < bytes.size() && byte(at) == 0xFF) {
        const int marker = byte(at + 1);
        // The frame headers; C4, C8 and CC are other segments of that range.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
            marker != 0xCC) {
            return {byte(at + 7) << 8 | byte(at + 8), byte(at + 5) << 8 | byte(at + 6)};
        }
        at += 2 + static_cast<std::size_t>(byte(at + 2) << 8 | byte(at + 3));
    }
    return {0, 0};
}

// The first picture a new user takes is not squeezed: with no configuration
// the standard capture's size keeps its width and takes the primary
// monitor's shape. A size a configuration holds stays what it is.
struct FirstCaptureCase {
    const char* name;
    bool withFile; // one written with the 1024 by 768 of earlier versions
    std::pair<int, int> picture;
};

void PrintTo(const FirstCaptureCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstCaptureSize : public ::testing::TestWithParam<FirstCaptureCase> {};

TEST_P(FirstCaptureSize, StandardCaptureOnAWideScreen) {
    auto display = TestDisplay::Start({.width = 1280, .height = 720, .windowManager = true});
    ASSERT_TRUE(display);
    ProgramUnderTest program(*display);
    const fs::path captures = program.home() / "Pictures";
    fs::create_directories(captures);
    if (GetParam().withFile) {
        capture::Settings settings;
        settings.outputDir = captures.string();
        settings.language = "Portugues";
        ASSERT_EQ(settings.width, "1024");
        ASSERT_EQ(settings.height, "768");
        ASSERT_TRUE(persist::SaveConfigFile(program.folder() / "config.ini", settings).ok());
    }
    ASSERT_TRUE(program.Start());

    const auto asked = program.RunAgain({"--capture", "standard"});
    ASSERT_EQ(asked.status, 0) << asked.err;
    fs::path picture;
    ASSERT_TRUE(Eventually([&] {
        for (const auto& entry : fs::directory_iterator(captures)) {
            // Written under a hidden name until it is whole.
            if (entry.path().filename().string().front() != '.') {
                picture = entry.path();
            }
        }
        return !picture.empty();
    }));
    EXPECT_EQ(picture.extension(), ".jpg");
    EXPECT_EQ(JpegSize(picture), GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(Starts, FirstCaptureSize,
                         ::testing::Values(FirstCaptureCase{"FirstStart", false, {1024, 576}},
                                           FirstCaptureCase{
                                               "ConfigurationWith1024x768", true, {1024, 768}}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
} // namespace tavrel::test
