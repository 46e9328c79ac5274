/*
 * Tests the text layer. AnsiLineReader splits bytes at CR, LF or CRLF and decodes them as UTF-8
 * when the whole input is valid UTF-8, leaving out a byte order mark, and otherwise as a code
 * page. AnsiTextWriter emits each value as one CRLF-ended line, in the code page unless some value
 * needs UTF-8, in which case the whole output turns UTF-8. The encoding cases feed the writer's
 * bytes back through the reader, so both directions must agree. A last test goes through save and
 * ReadAnsiFile on a real file.
 */
#include "ui/ansi_text.h"

#include "tests/ui/printable.h"
#include "tests/ui/test_folder.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel::ui {
namespace {

// Relies on next returning nullopt once the input is used up.
std::vector<std::string> ReadAll(AnsiLineReader& reader) {
    std::vector<std::string> lines;
    while (std::optional<std::string> line = reader.next()) {
        lines.push_back(*line);
    }
    return lines;
}

struct LinesCase {
    std::string bytes;
    std::vector<std::string> lines;
};

// Lets gtest name a failing case by its bytes passed through test::Printable rather than raw
// control characters.
std::ostream& operator<<(std::ostream& out, const LinesCase& c) {
    return out << test::Printable(c.bytes);
}

class AnsiLineReaderTest : public testing::TestWithParam<LinesCase> {};

// Besides the lines, checks that the reader reports its end and that further reads keep returning
// nullopt.
TEST_P(AnsiLineReaderTest, SplitsAtEveryKindOfLineEnd) {
    AnsiLineReader reader(GetParam().bytes);
    EXPECT_EQ(ReadAll(reader), GetParam().lines);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.next(), std::nullopt) << "reading past the end must keep failing";
}

// A final CRLF adds no empty last line ("a\r\n" gives one line). "a\n\r" and "a\r\r\n" give two,
// since each LF or CR not forming CRLF ends a line. Text without a final line end still yields its
// last line, and blanks and tabs inside a line are kept.
INSTANTIATE_TEST_SUITE_P(
    Texts, AnsiLineReaderTest,
    testing::Values(LinesCase{"", {}}, LinesCase{"a", {"a"}}, LinesCase{"a\r\n", {"a"}},
                    LinesCase{"a\r\nb", {"a", "b"}}, LinesCase{"a\rb\nc\r\n", {"a", "b", "c"}},
                    LinesCase{"\r\n", {""}}, LinesCase{"\r\n\r\n", {"", ""}},
                    LinesCase{"\n\n", {"", ""}}, LinesCase{"a\n\r", {"a", ""}},
                    LinesCase{"a\r\r\n", {"a", ""}}, LinesCase{"a\r\n\nb", {"a", "", "b"}},
                    LinesCase{"  blanks kept \t\r\n", {"  blanks kept \t"}},
                    LinesCase{"TVR-V1.7\r\nPortugu\xEAs\r\n", {"TVR-V1.7", "Portugu\u00EAs"}},
                    // A file that is valid UTF-8 is read as UTF-8, its byte
                    // order mark left out.
                    LinesCase{"TVR-V1.7\r\nPortugu\xC3\xAAs\r\n", {"TVR-V1.7", "Portugu\u00EAs"}},
                    LinesCase{"\xEF\xBB\xBFTVR-V1.7\r\n\xD0\x98", {"TVR-V1.7", "\u0418"}},
                    // One byte that is not UTF-8 makes the whole file code page.
                    LinesCase{"\xC3\xAA\r\n\xEA", {"\u00C3\u00AA", "\u00EA"}}));

// A default-constructed reader starts at its end.
TEST(AnsiLineReaderTest, EmptyReaderHasNoLines) {
    AnsiLineReader reader;
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.next(), std::nullopt);
}

// Booleans become True/False and integers signed decimal, and an empty value still takes its own
// line. Each CR or LF inside a value becomes a space so the value stays on one line:
// "two\r\nlines\r" is written as "two  lines ".
TEST(AnsiTextWriterTest, WritesEachValueAsOneCodePageLine) {
    AnsiTextWriter writer;
    writer.writeText("Portugu\u00EAs \u20AC");
    writer.writeBoolean(true);
    writer.writeBoolean(false);
    writer.writeInteger(-32768);
    writer.writeInteger(0);
    writer.writeText("");
    writer.writeText("two\r\nlines\r");
    EXPECT_EQ(writer.bytes(), "Portugu\xEAs \x80\r\nTrue\r\nFalse\r\n-32768\r\n0\r\n\r\n"
                              "two  lines \r\n");
}

// The values written, the exact bytes expected, and the lines expected when those bytes are read
// back.
struct WrittenCase {
    std::vector<std::string> values;
    std::string bytes;
    std::vector<std::string> readBack;
};

std::ostream& operator<<(std::ostream& out, const WrittenCase& c) {
    return out << test::Printable(c.bytes);
}

class AnsiTextEncodingTest : public testing::TestWithParam<WrittenCase> {};

TEST_P(AnsiTextEncodingTest, WritesTheCodePageOnlyWhereItHoldsTheTextAndReadsItBack) {
    AnsiTextWriter writer;
    for (const std::string& value : GetParam().values) {
        writer.writeText(value);
    }
    EXPECT_EQ(writer.bytes(), GetParam().bytes);
    AnsiLineReader reader(writer.bytes());
    EXPECT_EQ(ReadAll(reader), GetParam().readBack);
}

// The last case shows input that is not valid UTF-8 written with U+FFFD in its place, as the
// expected line shows, and read back as such.
INSTANTIATE_TEST_SUITE_P(
    Texts, AnsiTextEncodingTest,
    testing::Values(
        WrittenCase{{"TVR-V1.7", "/home/ana/Imagens"},
                    "TVR-V1.7\r\n/home/ana/Imagens\r\n",
                    {"TVR-V1.7", "/home/ana/Imagens"}},
        WrittenCase{
            {"Portugu\u00EAs", "\u20AC"}, "Portugu\xEAs\r\n\x80\r\n", {"Portugu\u00EAs", "\u20AC"}},
        // A Russian pictures folder: the whole file turns UTF-8, the line the
        // code page could hold as well.
        WrittenCase{{"Portugu\u00EAs", "/home/\u0438\u0432\u0430\u043D"},
                    "Portugu\xC3\xAAs\r\n/home/\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xBD\r\n",
                    {"Portugu\u00EAs", "/home/\u0438\u0432\u0430\u043D"}},
        WrittenCase{{"\u65E5\u672C.lng"}, "\xE6\x97\xA5\xE6\x9C\xAC.lng\r\n", {"\u65E5\u672C.lng"}},
        // In the code page these two characters are the bytes of "\u00E9" in
        // UTF-8, and would be read back as that.
        WrittenCase{{"\u00C3\u00A9"}, "\xC3\x83\xC2\xA9\r\n", {"\u00C3\u00A9"}},
        WrittenCase{{"a\xC3(b"}, "a\xEF\xBF\xBD(b\r\n", {"a\uFFFD(b"}}));

// Round trip through a file: bytes saved by the writer must come back as the same values, the
// empty value included.
TEST(AnsiTextFileTest, SavedValuesReadBackLineByLine) {
    const test::TestFolder folder;
    AnsiTextWriter writer;
    writer.writeText("TVR-V1.7");
    writer.writeText("C:\\Screens \u00E0 part");
    writer.writeBoolean(true);
    writer.writeInteger(1024);
    writer.writeText("");
    ASSERT_TRUE(writer.save(folder / "config.ini").ok());

    AnsiFileLines file = ReadAnsiFile(folder / "config.ini");
    ASSERT_TRUE(file.ok()) << file.error;
    EXPECT_EQ(ReadAll(file.lines), (std::vector<std::string>{"TVR-V1.7", "C:\\Screens \u00E0 part",
                                                             "True", "1024", ""}));
}

// A missing file reports an error naming its path and yields no lines.
TEST(AnsiTextFileTest, MissingFileIsAFailureWithNoLines) {
    const test::TestFolder folder;
    const std::filesystem::path path = folder / "Portugues.lng";
    AnsiFileLines file = ReadAnsiFile(path);
    EXPECT_FALSE(file.ok());
    EXPECT_NE(file.error.find(path.string()), std::string::npos) << file.error;
    EXPECT_EQ(file.lines.next(), std::nullopt);
}

} // namespace
} // namespace tavrel::ui
