/*
 * Tests the configuration file. FormatConfig writes the settings as CRLF lines in a fixed order,
 * and ReadConfig reads such lines through an AnsiLineReader into a target. A read reports Loaded,
 * Failed with the line number and a short reason, ForeignHeader, or NoFile, and LoadConfigFile and
 * SaveConfigFile do the same on disk. Most tests replace one line of kDefaultLines or
 * kChangedLines and compare FormatConfig's output with the expected lines, so a read is judged by
 * what a later save writes. Other tests cover where the file lives, read-only and failing saves,
 * and the message shown when a read fails.
 */
#include "capture/file_naming.h"
#include "persist/config_file.h"
#include "tests/persist/changed_config_lines.h"
#include "tests/support/file_contents.h"

#include "persist/language_strings.h"
#include "persist/startup_failure.h"
#include "persist/user_folders.h"
#include "tests/ui/printable.h"
#include "tests/ui/test_folder.h"

#include <algorithm>
#include <csignal>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel::persist {
namespace {

namespace fs = std::filesystem;
using Outcome = ConfigLoadResult::Outcome;
using test::kChangedLines;
using ui::test::Printable;
using ui::test::TestFolder;

// Every line gets the end, the last line included, as FormatConfig writes the file.
std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + end;
    }
    return bytes;
}

// The file a first run writes, with the destination and language it had.
const std::vector<std::string> kDefaultLines = {"TVR-V1.7",   "/home/ana/Imagens",
                                                "F12",        "F11",
                                                "F10",        "JPG",
                                                "80",         "Screenshot#",
                                                "0",          "0",
                                                "1024",       "768",
                                                "0",          "100",
                                                "True",       "False",
                                                "Bilinear +", "1",
                                                "0",          "0",
                                                "0",          "Portugues",
                                                "0",          "5",
                                                "Default",    "0",
                                                "0",          "0",
                                                "0",          "0",
                                                "1"};

struct Read {
    ConfigLoadResult result;
    capture::Settings settings;
};

// The context fields are the home folder, the theme folder and the decimal separator, in the order
// the header, theme and number tests use them.
Read ReadBytes(std::string bytes, const ConfigReadContext& context = {"/home/ana", "", "."}) {
    SettingsConfigTarget target;
    ConfigLoadResult result = ReadConfig(ui::AnsiLineReader(std::move(bytes)), context, target);
    // Settings are copied out of the target, so a failed read still shows what it applied before
    // failing.
    return {result, target.settings};
}

TEST(ConfigFileTest, WritesTheLinesInTheirOrderWithCrLf) {
    capture::Settings settings;
    settings.outputDir = "/home/ana/Imagens";
    settings.language = "Portugues";
    // Only the folder and the language differ from a default Settings, so every other line is
    // Settings' own default.
    EXPECT_EQ(FormatConfig(settings), Join(kDefaultLines));
}

TEST(ConfigFileTest, RoundTripGivesTheSameBytes) {
    // All three line ends must read alike, while the save always writes CRLF. The folder's 0xE9
    // byte arrives as the letter in the settings and is written back as that single byte.
    for (const char* end : {"\r\n", "\n", "\r"}) {
        const Read read = ReadBytes(Join(kChangedLines, end));
        ASSERT_EQ(read.result.outcome, Outcome::Loaded) << read.result.reason;
        EXPECT_EQ(read.settings.outputDir, "/home/ana/Férias");
        EXPECT_EQ(FormatConfig(read.settings), Join(kChangedLines)) << Printable(end);
    }
}

// A folder or a name template that begins or ends with blanks is the same
// at the next start, whatever line ends the file has: the captures go on
// where they went.
TEST(ConfigFileTest, BlanksAtTheEndsOfFolderAndTemplateSurviveASaveAndARead) {
    const TestFolder folder;
    const fs::path file = folder / "config.ini";
    capture::Settings settings;
    settings.outputDir = "/home/ana/Shots ";
    settings.nameTemplate = " Tela # ";
    ASSERT_TRUE(SaveConfigFile(file, settings).ok());
    const std::string saved = test::FileContents(file);
    for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE(Printable(end));
        std::string bytes = saved;
        // Only the carriage returns are removed, so the blanks inside the lines stay.
        if (std::string(end) == "\n") {
            bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        SettingsConfigTarget target;
        const ConfigLoadResult result = LoadConfigFile(file, {"/home/ana", "", "."}, target);
        ASSERT_EQ(result.outcome, Outcome::Loaded) << result.reason;
        EXPECT_EQ(target.settings.outputDir, "/home/ana/Shots ");
        EXPECT_EQ(target.settings.nameTemplate, " Tela # ");
        std::tm now{};
        // With a zeroed time, number 3 replaces the #, and the blanks of both the folder and the
        // template stay in place.
        EXPECT_EQ(capture::CaptureFileName(target.settings, 3, now),
                  "/home/ana/Shots / Tela 3 .jpg");
    }
}

// A NUL byte in a hand-edited name template would end the file's name where
// the system reads it: the capture would have no number and no extension.
TEST(ConfigFileTest, NulInTheTemplateStillGivesTheCaptureItsNumberAndExtension) {
    std::vector<std::string> lines = kDefaultLines;
    // The length 7 makes the NUL part of the string; without it, the string would end at the NUL.
    lines[7] = std::string("Tela\0 #", 7);
    const Read read = ReadBytes(Join(lines));
    ASSERT_EQ(read.result.outcome, Outcome::Loaded) << read.result.reason;
    std::tm now{};
    const std::string name = capture::CaptureFileName(read.settings, 12, now);
    // c_str() stops at the first NUL, as the system does, so the expected name shows the NUL
    // dropped and the number and .jpg intact.
    EXPECT_EQ(std::string(name.c_str()), "/home/ana/Imagens/Tela 12.jpg") << Printable(name);
}

TEST(ConfigFileTest, LinesAfterTheLastAreIgnored) {
    std::vector<std::string> lines = kChangedLines;
    lines.insert(lines.end(), {"more", "F13"});
    const Read read = ReadBytes(Join(lines));
    ASSERT_EQ(read.result.outcome, Outcome::Loaded) << read.result.reason;
    EXPECT_EQ(FormatConfig(read.settings), Join(kChangedLines));
}

struct LineCase {
    int line;
    std::string text;
    // The setting the line gives, as FormatConfig writes it; empty when the
    // line must fail.
    std::string written;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
    return out << "line " << c.line << " " << Printable(c.text);
}

class ConfigLineTest : public testing::TestWithParam<LineCase> {};

// Line numbers here count from 1, while the vector counts from 0. An empty written means the read
// must fail at exactly that line with some reason. Otherwise the whole file must load and save
// back as the defaults with that one line replaced.
TEST_P(ConfigLineTest, ReadsOrRefusesTheLine) {
    const LineCase& c = GetParam();
    std::vector<std::string> lines = kDefaultLines;
    lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    const Read read = ReadBytes(Join(lines));
    if (c.written.empty()) {
        EXPECT_EQ(read.result.outcome, Outcome::Failed);
        EXPECT_EQ(read.result.failedLine, c.line);
        EXPECT_FALSE(read.result.reason.empty());
        return;
    }
    ASSERT_EQ(read.result.outcome, Outcome::Loaded) << read.result.reason;
    std::vector<std::string> expected = kDefaultLines;
    expected[static_cast<std::size_t>(c.line - 1)] = c.written;
    EXPECT_EQ(FormatConfig(read.settings), Join(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ConfigLineTest,
    testing::Values(
        // Blanks around a line are ignored, the header's included, but a
        // text field's are part of its value: of a folder's or a file's name.
        LineCase{1, "  TVR-V1.7 \t", "TVR-V1.7"}, LineCase{2, "\t/tmp/x y \t", "\t/tmp/x y \t"},
        LineCase{8, "  Tela # ", "  Tela # "}, LineCase{7, " 80 ", " 80 "},
        LineCase{22, "  Espa\xF1ol  ", "Espa\xF1ol"}, LineCase{6, " PNG ", "PNG"},
        LineCase{17, " Bilinear + ", "Bilinear +"},
        // List lines take the entries of their lists, exactly.
        LineCase{3, "F13", ""}, LineCase{3, "f12", ""}, LineCase{5, "Numpad 0", ""},
        LineCase{6, "JPEG", ""}, LineCase{17, "Lanczos", ""},
        // Sizes come back in decimal; beyond 16 bits they fail.
        LineCase{11, "0800", "800"}, LineCase{11, "32767", "32767"}, LineCase{11, "32768", ""},
        LineCase{12, "-32768.5", "-32768"}, LineCase{12, "-32769", ""},
        LineCase{12, "600.5", "600"}, LineCase{11, "wide", ""}, LineCase{11, "", ""},
        // Check states 0, 1, 2; numbers round half to even first.
        LineCase{10, "2", "2"}, LineCase{10, "1.5", "2"}, LineCase{10, "2.5", "2"},
        LineCase{18, "-0.4", "0"}, LineCase{10, "3", ""}, LineCase{10, "-1", ""},
        LineCase{10, "on", ""}, LineCase{26, "", ""},
        // Options: the words in any case, or a number.
        LineCase{15, "-1", "True"}, LineCase{15, "0", "False"}, LineCase{16, "tRuE", "True"},
        LineCase{15, "FALSE", "False"}, LineCase{16, "0.25", "True"}, LineCase{15, "yes", ""},
        LineCase{16, "", ""},
        // The monitor choice: 0, 1 or 2.
        LineCase{28, " 2 ", "2"}, LineCase{28, "1.4", "1"},
        // A later line that is wrong takes its default, never failing the
        // file: the program must start whatever it wrote there.
        LineCase{28, "3", "0"}, LineCase{28, "-1", "0"}, LineCase{28, "all", "0"},
        LineCase{29, "2", "2"}, LineCase{29, "4", "0"}, LineCase{30, "", "0"},
        LineCase{31, "0", "0"}, LineCase{31, "yes", "1"}));

// The reason quotes the refused text. A 5000-character line must still give a reason under 100
// characters, so the quote is shortened.
TEST(ConfigFileTest, FailureQuotesTheValueShortly) {
    std::vector<std::string> lines = kDefaultLines;
    lines[2] = "F13";
    EXPECT_EQ(ReadBytes(Join(lines)).result.reason, "\"F13\" is not an entry of its list");
    // A damaged file's long line must not flood the message that shows it.
    lines[2] = std::string(5000, 'x');
    EXPECT_LT(ReadBytes(Join(lines)).result.reason.size(), 100U);
}

// A header that differs after trimming, in case, version or trailing text, stops the read at once.
// Every setting keeps its default except the folder, which becomes the context's home.
TEST(ConfigFileTest, ForeignHeaderTakesOnlyTheHomeFolder) {
    for (const std::string header : {"tvr-v1.7", "TVR-V1.6", "", "TVR-V1.7x"}) {
        std::vector<std::string> lines = kChangedLines;
        lines[0] = header;
        const Read read = ReadBytes(Join(lines));
        EXPECT_EQ(read.result.outcome, Outcome::ForeignHeader) << Printable(header);
        capture::Settings expected;
        expected.outputDir = "/home/ana";
        EXPECT_EQ(FormatConfig(read.settings), FormatConfig(expected)) << Printable(header);
    }
}

TEST(ConfigFileTest, ShortFileFailsAtItsFirstMissingLineAfterApplyingTheOthers) {
    EXPECT_EQ(ReadBytes("").result.failedLine, 1);
    EXPECT_EQ(ReadBytes("TVR-V1.7\r\n").result.failedLine, 2);

    std::vector<std::string> lines(kChangedLines.begin(), kChangedLines.begin() + 20);
    const Read read = ReadBytes(Join(lines));
    EXPECT_EQ(read.result.outcome, Outcome::Failed);
    EXPECT_EQ(read.result.failedLine, 21);
    EXPECT_EQ(read.settings.resizeItem, 2) << "line 20 was applied";
    EXPECT_EQ(read.settings.beep, 0) << "line 21 was not";
}

// Files written before lines 28 to 31 existed load as they did, and the later
// options they lack take their defaults.
TEST(ConfigFileTest, OlderFileLoadsWithDefaultsForTheLaterLines) {
    // Each length from kOlderConfigLineCount up to one short of the full file must load. The lines
    // a file lacks are saved back as their defaults.
    for (std::size_t count = kOlderConfigLineCount; count < kChangedLines.size(); ++count) {
        SCOPED_TRACE(std::to_string(count) + " lines");
        const std::vector<std::string> lines(kChangedLines.begin(),
                                             kChangedLines.begin() + static_cast<long>(count));
        const Read read = ReadBytes(Join(lines));
        ASSERT_EQ(read.result.outcome, Outcome::Loaded) << read.result.reason;
        std::vector<std::string> expected = lines;
        expected.insert(expected.end(), kDefaultLines.begin() + static_cast<long>(count),
                        kDefaultLines.end());
        EXPECT_EQ(FormatConfig(read.settings), Join(expected));
    }
}

// A later line whose value the target refuses takes the default there too,
// even where the target already holds another value.
TEST(ConfigFileTest, RefusedLaterLineTakesItsDefault) {
    // Returning a non-empty string refuses the value. For this later line the reader then applies
    // the default instead of failing the file.
    class RefusesClipboard : public SettingsConfigTarget {
      public:
        std::string apply(const ConfigLine& line, const ConfigValue& value) override {
            if (line.field == ConfigField::CopyToClipboard && std::get<int>(value) != 0) {
                return "is refused";
            }
            return SettingsConfigTarget::apply(line, value);
        }
    } target;
    // Starting values that differ from the defaults show that a refused line and a missing line
    // both write the default over what the target held.
    target.settings.copyToClipboard = capture::kGreyed;
    target.settings.notifyWhenHidden = capture::kClear;
    std::vector<std::string> lines = kChangedLines;
    lines.resize(30);
    const ConfigLoadResult result = ReadConfig(ui::AnsiLineReader(Join(lines)), {}, target);
    ASSERT_EQ(result.outcome, Outcome::Loaded) << result.reason;
    EXPECT_EQ(target.settings.copyToClipboard, capture::kClear);
    EXPECT_EQ(target.settings.drawPointer, capture::kGreyed);
    EXPECT_EQ(target.settings.notifyWhenHidden, capture::kSet) << "the missing line's default";
}

TEST(ConfigFileTest, ThemeWithoutItsFileReadsAsDefault) {
    const TestFolder folder;
    std::ofstream(folder / "Azul.txt") << "theme";
    // The second field points at the folder holding Azul.txt, so only Azul has a theme file there.
    const ConfigReadContext context{"", folder.path().string(), "."};
    // A name is a name in the theme folder, never a path of its own.
    const std::string absolute = (folder / "Azul").string();
    for (const auto& [name, expected] : {std::pair<std::string, std::string>{"Azul", "Azul"},
                                         {"Verde", "Default"},
                                         {absolute, "Default"}}) {
        std::vector<std::string> lines = kDefaultLines;
        lines[24] = name;
        EXPECT_EQ(ReadBytes(Join(lines), context).settings.theme, expected) << name;
    }
}

TEST(ConfigFileTest, NumbersTakeTheLocaleSeparatorAndThePoint) {
    std::vector<std::string> lines = kDefaultLines;
    // With a comma as the separator, both 800,6 and 600.4 parse. Sizes round to nearest and stay
    // text, so they become 801 and 600.
    lines[10] = "800,6";
    lines[11] = "600.4";
    const Read read = ReadBytes(Join(lines), {"", "", ","});
    ASSERT_EQ(read.result.outcome, Outcome::Loaded) << read.result.reason;
    EXPECT_EQ(read.settings.width, "801");
    EXPECT_EQ(read.settings.height, "600");
}

// A folder in the file's place counts as no file, not as a failed read, and leaves the target at
// its defaults.
TEST(ConfigFileTest, MissingFileOrFolderInItsPlaceReadsNothing) {
    const TestFolder folder;
    fs::create_directory(folder / "folder.ini");
    for (const fs::path& path : {folder / "config.ini", folder / "folder.ini"}) {
        SettingsConfigTarget target;
        const ConfigLoadResult result = LoadConfigFile(path, {}, target);
        EXPECT_EQ(result.outcome, Outcome::NoFile) << path;
        EXPECT_EQ(FormatConfig(target.settings), FormatConfig({}));
    }
}

TEST(ConfigFileTest, SaveWritesTheFileAndItsMissingFolder) {
    const TestFolder folder;
    // Two missing folder levels must be created by the save.
    const fs::path file = folder / "new/tavrel-screenshot/config.ini";
    capture::Settings settings;
    settings.language = "English";
    const ui::FileStatus status = SaveConfigFile(file, settings);
    ASSERT_TRUE(status.ok()) << status.error;
    EXPECT_EQ(test::FileContents(file), FormatConfig(settings));
}

// A full disk during shutdown must not leave a short file behind: the next
// start would end at its first missing line, and every start after it.
TEST(ConfigFileTest, FailedSaveKeepsTheFormerFileWhole) {
    const TestFolder folder;
    const fs::path file = folder / "config.ini";
    std::ofstream(file, std::ios::binary) << Join(kChangedLines);

    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    struct rlimit small = previous;
    small.rlim_cur = 100; // the file is longer than that
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const ui::FileStatus status = SaveConfigFile(file, capture::Settings{});
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.error.find(file.string()), std::string::npos) << status.error;
    EXPECT_EQ(test::FileContents(file), Join(kChangedLines));
    // Only config.ini may remain in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
        << "a temporary file was left";
}

// A configuration the user made read-only stays as it is; every change of an
// option saves, but the user is told once.
TEST(ConfigFileTest, ReadOnlyFileIsKeptAndThatIsToldOnce) {
    const TestFolder folder;
    const fs::path file = folder / "config.ini";
    std::ofstream(file, std::ios::binary) << Join(kChangedLines);
    // 0444 leaves the file readable by everyone and writable by no one.
    fs::permissions(file, static_cast<fs::perms>(0444));

    // Both saves must succeed with readOnly set and leave the bytes unchanged. Across the two
    // calls, exactly one stderr line names the file, so the notice is remembered between saves.
    testing::internal::CaptureStderr();
    std::vector<ui::FileStatus> statuses;
    for (const char* name : {"Outro#", "Mais#"}) {
        capture::Settings settings;
        settings.nameTemplate = name;
        statuses.push_back(SaveConfigFile(file, settings));
    }
    const std::string told = testing::internal::GetCapturedStderr();

    for (const ui::FileStatus& status : statuses) {
        EXPECT_TRUE(status.ok()) << status.error;
        EXPECT_TRUE(status.readOnly);
    }
    EXPECT_EQ(test::FileContents(file), Join(kChangedLines));
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find(file.string()), std::string::npos) << told;
}

// The bool says whether the program's folder may be used. True puts config.ini beside the program,
// and false puts it in the program's subfolder of the user's configuration folder.
TEST(ConfigFileTest, LivesInTheProgramFolderOrElseInTheUsersConfiguration) {
    EXPECT_EQ(ChooseConfigFile("/opt/tavrel", true, "/home/ana/.config"), "/opt/tavrel/config.ini");
    EXPECT_EQ(ChooseConfigFile("/opt/tavrel", false, "/home/ana/.config"),
              "/home/ana/.config/tavrel-screenshot/config.ini");
}

// XDG_CONFIG_HOME counts only when absolute. A relative, empty or unset value falls back to home's
// .config, and with no home given a non-empty folder still comes back.
TEST(UserConfigFolderTest, FollowsXdgConfigHomeWhenAbsolute) {
    EXPECT_EQ(UserConfigFolder("/cfg", "/home/ana"), "/cfg");
    EXPECT_EQ(UserConfigFolder("relative", "/home/ana"), "/home/ana/.config");
    EXPECT_EQ(UserConfigFolder("", "/home/ana"), "/home/ana/.config");
    EXPECT_EQ(UserConfigFolder(nullptr, "/home/ana"), "/home/ana/.config");
    EXPECT_FALSE(UserConfigFolder(nullptr, nullptr).empty()); // the password entry's home
}

TEST(ConfigFailureMessageTest, NamesFileAndLineWhileNoLanguageIsLoaded) {
    const ConfigLoadResult failure{Outcome::Failed, 21, "the file ends before this line"};
    LanguageStrings texts;
    FailureMessage message = ConfigFailureMessage(texts, "/opt/tavrel/config.ini", failure);
    EXPECT_EQ(message.title, "Tavrel Screenshot");
    EXPECT_NE(message.text.find("/opt/tavrel/config.ini"), std::string::npos) << message.text;
    EXPECT_NE(message.text.find("line 21"), std::string::npos) << message.text;
    EXPECT_NE(message.text.find("linha 21"), std::string::npos) << message.text;
    EXPECT_NE(message.text.find(failure.reason), std::string::npos) << message.text;

    texts.setLine(80, "Erro");
    texts.setLine(81, "Falhou");
    message = ConfigFailureMessage(texts, "/opt/tavrel/config.ini", failure);
    EXPECT_EQ(message.title, "Erro");
    EXPECT_EQ(message.text, "Falhou");
}

} // namespace
} // namespace tavrel::persist
