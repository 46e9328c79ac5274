#include "ui/windows1252.h"

#include "tests/ui/printable.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tavrel::ui {
namespace {

struct CodePageCase {
    std::string bytes;
    std::string utf8;
};

std::ostream& operator<<(std::ostream& out, const CodePageCase& c) {
    return out << test::Printable(c.bytes);
}

class Windows1252Test : public testing::TestWithParam<CodePageCase> {};

TEST_P(Windows1252Test, ConvertsBothWays) {
    EXPECT_EQ(Windows1252ToUtf8(GetParam().bytes), GetParam().utf8);
    EXPECT_EQ(Utf8ToWindows1252(GetParam().utf8), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Windows1252Test,
    testing::Values(CodePageCase{"", ""}, CodePageCase{"Screenshot#", "Screenshot#"},
                    CodePageCase{std::string("a\0b", 3), std::string("a\0b", 3)},
                    CodePageCase{"Portugu\xEAs", "Portugu\u00EAs"},
                    CodePageCase{"Idioma n\xE3o encontrado.", "Idioma n\u00E3o encontrado."},
                    // The range where the code page differs from ISO 8859-1.
                    CodePageCase{"\x80", "\u20AC"}, CodePageCase{"\x85", "\u2026"},
                    CodePageCase{"\x8A\x9A", "\u0160\u0161"},
                    CodePageCase{"\x93\x94", "\u201C\u201D"}, CodePageCase{"\x99", "\u2122"},
                    CodePageCase{"\x9F", "\u0178"},
                    // Undefined bytes stand for the C1 controls of the same number.
                    CodePageCase{"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
                    CodePageCase{"\xA0\xFF", "\u00A0\u00FF"}));

TEST(Windows1252RoundTripTest, EveryByteSurvivesReadingAndWriting) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

struct UnwritableCase {
    std::string utf8;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const UnwritableCase& c) {
    return out << test::Printable(c.utf8);
}

class Utf8ToWindows1252Test : public testing::TestWithParam<UnwritableCase> {};

TEST_P(Utf8ToWindows1252Test, WritesQuestionMarkPerMissingOrBrokenCharacter) {
    EXPECT_EQ(Utf8ToWindows1252(GetParam().utf8), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Utf8ToWindows1252Test,
    testing::Values(UnwritableCase{"\u65E5\u672C.lng", "??.lng"},
                    UnwritableCase{"a\U0001F600b", "a?b"},
                    // U+0080 is a C1 control whose byte the euro sign holds.
                    UnwritableCase{"\u0080", "?"}, UnwritableCase{"\uFFFD", "?"},
                    // Malformed UTF-8: one "?" per damaged character.
                    UnwritableCase{"\xC3", "?"}, UnwritableCase{"\xC3(", "?("},
                    UnwritableCase{"\xE2\x82"
                                   "A",
                                   "?A"},
                    UnwritableCase{"\xF0\x9F\x98", "?"}, UnwritableCase{"\xC0\xAF", "??"},
                    UnwritableCase{"\xE0\x80\xAF", "???"}, UnwritableCase{"\xED\xA0\x80", "???"},
                    UnwritableCase{"\xF4\x90\x80\x80", "????"},
                    UnwritableCase{"\x80"
                                   "x\xFF",
                                   "?x?"}));

} // namespace
} // namespace tavrel::ui
