/*
 * Table tests for MatchesWildcard. A pattern must match the whole name: "*" stands for any run,
 * "?" for exactly one UTF-8 character, and case is folded for ASCII letters only. The last two
 * cases, 60 a's against ten stars, check that matching finishes quickly rather than retrying every
 * split.
 */
#include "ui/wildcard.h"

#include "tests/ui/printable.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace tavrel::ui {
namespace {

struct MatchCase {
    std::string name;
    std::string pattern;
    bool matches;
};

// Printable escapes non-ASCII bytes and shortens the 60-character names in test names.
std::ostream& operator<<(std::ostream& out, const MatchCase& c) {
    return out << test::Printable(c.name) << " against " << test::Printable(c.pattern);
}

class MatchesWildcardTest : public testing::TestWithParam<MatchCase> {};

// Each case states whether the name must match the pattern, as a Windows listing would.
TEST_P(MatchesWildcardTest, MatchesLikeWindowsListing) {
    EXPECT_EQ(MatchesWildcard(GetParam().name, GetParam().pattern), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Names, MatchesWildcardTest,
    testing::Values(
        MatchCase{"Portugues.lng", "*.lng", true}, MatchCase{"ENGLISH.LNG", "*.lng", true},
        MatchCase{"english.lng", "*.LnG", true}, MatchCase{"Default.txt", "*.txt", true},
        MatchCase{".lng", "*.lng", true}, MatchCase{"a.lng.bak", "*.lng", false},
        MatchCase{"a.lngx", "*.lng", false}, MatchCase{"lng", "*.lng", false},
        MatchCase{"a.txt", "*.lng", false}, MatchCase{"abc", "a?c", true},
        MatchCase{"ac", "a?c", false}, MatchCase{"abbc", "a?c", false},
        // "?" is one character, not one byte.
        MatchCase{"a\u00E9c", "a?c", true}, MatchCase{"\U0001F600", "?", true},
        // Case is folded for ASCII letters only.
        MatchCase{"\u00C4rger.txt", "\u00E4rger.txt", false}, MatchCase{"", "*", true},
        MatchCase{"", "?", false}, MatchCase{"", "", true}, MatchCase{"x", "", false},
        MatchCase{"x", "**", true}, MatchCase{"aXbXc", "*b*c", true},
        MatchCase{"mississippi", "*ss*ss*pi", true}, MatchCase{"mississippi", "*ss*ss*ss*", false},
        // Patterns that make naive backtracking explode.
        MatchCase{std::string(60, 'a'), "*a*a*a*a*a*a*a*a*a*a*b", false},
        MatchCase{std::string(60, 'a') + "b", "*a*a*a*a*a*a*a*a*a*a*b", true}));

} // namespace
} // namespace tavrel::ui
