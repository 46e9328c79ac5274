/*
 * Table tests for ParseNumber, RoundHalfEven, ToInt16 and ToInt32, ParseInt16 and ParseInt32, and
 * CurrentDecimalSeparator. ParseNumber must take the whole text or nothing. It allows spaces and
 * tabs around the number, a sign, and either "." or the given separator but not both, and refuses
 * exponents, hex, inf and nan. RoundHalfEven must send ties to the even neighbour in every
 * floating-point rounding mode. The integer conversions round that way first and fail outside the
 * type's range, and the Parse forms combine parsing with that conversion.
 */
#include "ui/numbers.h"

#include "tests/ui/printable.h"
#include "tests/ui/scoped_locale.h"

#include <cfenv>
#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tavrel::ui {
namespace {

// One text, the separator to accept besides ".", and the value expected, or nullopt for refusal.
struct ParseCase {
    std::string text;
    std::string separator;
    std::optional<double> expected;
};

// Printable shortens the 400-digit texts and escapes NUL and line ends, so names and messages stay
// readable.
std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
    return out << test::Printable(c.text) << " with separator " << test::Printable(c.separator);
}

class ParseNumberTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTest, ReadsWholeTextOrNothing) {
    const ParseCase& c = GetParam();
    // Optionals compare by both presence and value, so a refusal and a 0 are told apart.
    EXPECT_EQ(ParseNumber(c.text, c.separator), c.expected);
}

// "1" followed by these zeros is 10^400, beyond the double maximum of about 1.8e308. "0." followed
// by them and then "1" is 10^-401, below the smallest subnormal of about 4.9e-324, so it reads as
// 0. EXPECT_EQ treats -0.0 as equal to 0.0, so the sign of the negative case is not checked.
const std::string kZeros(400, '0');

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseNumberTest,
    testing::Values(
        ParseCase{"80", ".", 80}, ParseCase{"12.5", ".", 12.5}, ParseCase{"-3", ".", -3},
        ParseCase{"+4", ".", 4}, ParseCase{"  12 ", ".", 12}, ParseCase{"\t7\t", ".", 7},
        ParseCase{"0800", ".", 800}, ParseCase{".5", ".", 0.5}, ParseCase{"5.", ".", 5},
        ParseCase{"-.25", ".", -0.25}, ParseCase{"800.5", ".", 800.5},
        // The locale's separator, and "." beside it.
        ParseCase{"2,5", ",", 2.5}, ParseCase{"2.5", ",", 2.5},
        ParseCase{"2\u066B5", "\u066B", 2.5}, ParseCase{"1,2.3", ",", std::nullopt},
        ParseCase{"1,000", ".", std::nullopt},
        // Not numbers.
        ParseCase{"", ".", std::nullopt}, ParseCase{"   ", ".", std::nullopt},
        ParseCase{"12a", ".", std::nullopt}, ParseCase{"a12", ".", std::nullopt},
        ParseCase{"1 2", ".", std::nullopt}, ParseCase{"- 1", ".", std::nullopt},
        ParseCase{"+-1", ".", std::nullopt}, ParseCase{"-", ".", std::nullopt},
        ParseCase{".", ".", std::nullopt}, ParseCase{"1..2", ".", std::nullopt},
        ParseCase{"1e3", ".", std::nullopt}, ParseCase{"0x10", ".", std::nullopt},
        ParseCase{"inf", ".", std::nullopt}, ParseCase{"nan", ".", std::nullopt},
        ParseCase{"12\n", ".", std::nullopt}, ParseCase{std::string("1\0", 2), ".", std::nullopt},
        // Beyond a double's range, and below its smallest step.
        ParseCase{"1" + kZeros, ".", std::nullopt}, ParseCase{"0." + kZeros + "1", ".", 0.0},
        ParseCase{"-0." + kZeros + "1", ".", 0.0}));

// A value and what RoundHalfEven must give for it.
struct RoundCase {
    double value;
    double expected;
};

// Seventeen digits, so 2.4999999999999996 is not printed as 2.5.
std::ostream& operator<<(std::ostream& out, const RoundCase& c) {
    return out << std::setprecision(17) << c.value;
}

class RoundHalfEvenTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, HalvesGoToEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(GetParam().value), GetParam().expected) << GetParam().value;
}

// Modes other than round-to-nearest, which the test above already covers. The previous mode is
// restored before the check.
TEST_P(RoundHalfEvenTest, IgnoresFloatingPointRoundingMode) {
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        const int previous = std::fegetround();
        std::fesetround(mode);
        const double rounded = RoundHalfEven(GetParam().value);
        std::fesetround(previous);
        EXPECT_EQ(rounded, GetParam().expected) << GetParam().value << " in mode " << mode;
    }
}

// 2.5000000000000004 is the next double above 2.5, not a tie, so it gives 3. 4503599627370495.5 is
// 2^52 - 0.5, a tie that goes to the even 2^52.
INSTANTIATE_TEST_SUITE_P(Values, RoundHalfEvenTest,
                         testing::Values(RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-2.5, -2},
                                         RoundCase{-3.5, -4}, RoundCase{0.5, 0}, RoundCase{-0.5, 0},
                                         RoundCase{1.5, 2}, RoundCase{511.5, 512},
                                         RoundCase{337.92, 338}, RoundCase{2.4999999999999996, 2},
                                         RoundCase{2.5000000000000004, 3},
                                         RoundCase{0.49999999999999994, 0}, RoundCase{-7.2, -7},
                                         RoundCase{-7.7, -8},
                                         RoundCase{4503599627370495.5, 4503599627370496.0}));

// The value with the results expected from ToInt16 and from ToInt32.
struct IntegerCase {
    double value;
    std::optional<std::int64_t> expected16;
    std::optional<std::int64_t> expected32;
};

std::ostream& operator<<(std::ostream& out, const IntegerCase& c) {
    return out << std::setprecision(17) << c.value;
}

// Lifts the narrow optional into an int64 optional so it compares with the table's values.
std::optional<std::int64_t> Widen(auto value) {
    return value ? std::optional<std::int64_t>(*value) : std::nullopt;
}

class IntegerConversionTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerConversionTest, FailsOutsideTheTypesRange) {
    const IntegerCase& c = GetParam();
    EXPECT_EQ(Widen(ToInt16(c.value)), c.expected16) << c.value;
    EXPECT_EQ(Widen(ToInt32(c.value)), c.expected32) << c.value;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The range check applies after rounding. 32767.5 ties to the even 32768, which is too big for
// int16 but fits int32. -32768.5 ties to -32768, which fits int16. 2147483647.5 ties to
// 2147483648, which is too big for int32.
INSTANTIATE_TEST_SUITE_P(Values, IntegerConversionTest,
                         testing::Values(IntegerCase{800.5, 800, 800}, IntegerCase{-0.5, 0, 0},
                                         IntegerCase{32767, 32767, 32767},
                                         IntegerCase{32767.4, 32767, 32767},
                                         IntegerCase{32767.5, std::nullopt, 32768},
                                         IntegerCase{-32768.5, -32768, -32768},
                                         IntegerCase{-32768.6, std::nullopt, -32769},
                                         IntegerCase{2147483647.4, std::nullopt, 2147483647},
                                         IntegerCase{2147483647.5, std::nullopt, std::nullopt},
                                         IntegerCase{-2147483648.5, std::nullopt, -2147483648},
                                         IntegerCase{-2147483649.0, std::nullopt, std::nullopt},
                                         IntegerCase{kInfinity, std::nullopt, std::nullopt},
                                         IntegerCase{-kInfinity, std::nullopt, std::nullopt},
                                         IntegerCase{kNaN, std::nullopt, std::nullopt}));

TEST(ParseIntegerTest, TextThatIsNoNumberAndNumberOutOfRangeBothFail) {
    // 800.5 ties to 800. " -12,5 " read with "," is -12.5, which ties to -12.
    EXPECT_EQ(ParseInt16("800.5", "."), 800);
    EXPECT_EQ(ParseInt16(" -12,5 ", ","), -12);
    EXPECT_EQ(ParseInt16("32767.5", "."), std::nullopt);
    EXPECT_EQ(ParseInt16("12a", "."), std::nullopt);
    EXPECT_EQ(ParseInt32("32767.5", "."), 32768);
    EXPECT_EQ(ParseInt32("", "."), std::nullopt);
}

// A locale name and the decimal separator expected under it.
struct SeparatorCase {
    const char* locale;
    const char* separator;
};

std::ostream& operator<<(std::ostream& out, const SeparatorCase& c) {
    return out << c.locale;
}

class CurrentDecimalSeparatorTest : public testing::TestWithParam<SeparatorCase> {};

TEST_P(CurrentDecimalSeparatorTest, FollowsNumericLocale) {
    // Switches only LC_NUMERIC and puts it back when the test ends. Locales that are not installed
    // skip the case rather than fail it.
    const test::ScopedLocale locale(LC_NUMERIC, GetParam().locale);
    if (!locale.available()) {
        GTEST_SKIP() << "locale " << GetParam().locale << " is not installed";
    }
    EXPECT_EQ(CurrentDecimalSeparator(), GetParam().separator);
}

INSTANTIATE_TEST_SUITE_P(Locales, CurrentDecimalSeparatorTest,
                         testing::Values(SeparatorCase{"C", "."}, SeparatorCase{"C.UTF-8", "."},
                                         SeparatorCase{"de_DE.UTF-8", ","},
                                         SeparatorCase{"en_US.UTF-8", "."}));

} // namespace
} // namespace tavrel::ui
