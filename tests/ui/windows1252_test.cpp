/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 in both directions, and the UTF-8
 * validity check. The first suite pairs a byte string with its UTF-8 text, and each case must hold
 * both ways: Windows1252ToUtf8 reads it and ExactWindows1252 writes it back. A round trip over all
 * 256 byte values checks that reading then writing loses nothing. A second suite expects nullopt
 * from ExactWindows1252, and a third checks IsValidUtf8 against well-formed and malformed
 * sequences.
 */
#include "ui/windows1252.h"

#include "ui/utf8.h"

#include "tests/ui/printable.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tavrel::ui {
namespace {

// One case: text in the code page and the same text in UTF-8, which must match in both directions.
struct CodePageCase {
    std::string bytes;
    std::string utf8;
};

// gtest prints a failing parameter through this operator, and only the byte side is shown.
std::ostream& operator<<(std::ostream& out, const CodePageCase& c) {
    return out << test::Printable(c.bytes);
}

class Windows1252Test : public testing::TestWithParam<CodePageCase> {};

TEST_P(Windows1252Test, ConvertsBothWays) {
    EXPECT_EQ(Windows1252ToUtf8(GetParam().bytes), GetParam().utf8);
    // ExactWindows1252 yields an optional, so this equality holds only when a value is present and
    // equals the bytes.
    EXPECT_EQ(ExactWindows1252(GetParam().utf8), GetParam().bytes);
}

// std::string("a\0b", 3) keeps the embedded zero byte that a plain literal would end at, so NUL
// must pass through both directions.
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

// Covers every byte value, including the undefined ones, so each must map to a distinct character
// that maps back: 0x81 goes to U+0081 and returns as 0x81.
TEST(Windows1252RoundTripTest, EveryByteSurvivesReadingAndWriting) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        all.push_back(static_cast<char>(byte));
    }
    EXPECT_EQ(ExactWindows1252(Windows1252ToUtf8(all)), all);
}

// Text the code page cannot hold, and malformed UTF-8, has no code page form:
// the file is then written as UTF-8 instead of losing characters.
class ExactWindows1252Test : public testing::TestWithParam<std::string> {};

TEST_P(ExactWindows1252Test, HasNoFormForCharactersTheCodePageLacks) {
    EXPECT_EQ(ExactWindows1252(GetParam()), std::nullopt) << test::Printable(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Characters, ExactWindows1252Test,
                         testing::Values("\u65E5\u672C.lng", "/home/\u0438\u0432\u0430\u043D",
                                         "\u0395\u03B9\u03BA\u03CC\u03BD\u03B5\u03C2",
                                         "\u0141\u00F3d\u017A", "a\U0001F600b",
                                         // U+0080 is a C1 control whose byte the euro sign holds.
                                         "\u0080", "\uFFFD", "\xC3", "\xC3(", "\xF0\x9F\x98"));

// Bytes paired with whether IsValidUtf8 must accept them.
struct Utf8Case {
    std::string bytes;
    bool valid;
};

std::ostream& operator<<(std::ostream& out, const Utf8Case& c) {
    return out << test::Printable(c.bytes);
}

class IsValidUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(IsValidUtf8Test, TellsUtf8FromCodePageBytes) {
    EXPECT_EQ(IsValidUtf8(GetParam().bytes), GetParam().valid);
}

// Besides plain code page bytes and a truncated lead byte, the rejected cases are overlong two-
// and three-byte forms, an encoded UTF-16 surrogate and a code point above U+10FFFF, all of which
// UTF-8 rules out.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsValidUtf8Test,
    testing::Values(Utf8Case{"", true}, Utf8Case{"TVR-V1.7", true},
                    Utf8Case{"Portugu\u00EAs", true}, Utf8Case{"\uFFFD", true},
                    Utf8Case{"\U0010FFFF", true}, Utf8Case{"Portugu\xEAs", false},
                    Utf8Case{"Espa\xF1ol", false}, Utf8Case{"\x80", false}, Utf8Case{"\xC3", false},
                    Utf8Case{"\xC0\xAF", false}, Utf8Case{"\xE0\x80\xAF", false},
                    Utf8Case{"\xED\xA0\x80", false}, Utf8Case{"\xF4\x90\x80\x80", false}));

} // namespace
} // namespace tavrel::ui
