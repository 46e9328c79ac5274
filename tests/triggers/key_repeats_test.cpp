// Telling a held key's repeats from taps, on server times alone: a tap is
// known at its release, a late release waits for a press to follow.
#include "platform/key_repeats.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrel::platform {
namespace {

constexpr std::uint8_t kF12 = 96;
constexpr std::uint8_t kF11 = 95;

// One key event as the display sent it, and what the filter makes of it.
struct Step {
    bool press;
    std::uint32_t time;
    // For a release: what MayRepeat says with nothing after it yet.
    bool mayRepeat = false;
};

struct HoldCase {
    const char* what;
    std::uint32_t repeatDelay;
    std::vector<Step> steps;
};

void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << c.what;
}

class Holds : public ::testing::TestWithParam<HoldCase> {};

// Releases that no press follows yet are recorded as the program does:
// taken for a tap unseen where MayRepeat is false.
TEST_P(Holds, ATapIsKnownAtItsReleaseAndALateReleaseMayBeARepeat) {
    const HoldCase& c = GetParam();
    KeyRepeats repeats;
    repeats.SetRepeatDelay(c.repeatDelay);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        if (step.press) {
            repeats.Pressed(kF12, step.time);
            continue;
        }
        const bool may = repeats.MayRepeat(kF12, step.time);
        EXPECT_EQ(may, step.mayRepeat) << c.what << ", release " << i << " at " << step.time;
        repeats.Released(kF12, step.time, !may);
    }
}

constexpr std::uint32_t kWrap = 0xffffffffU - 30;

INSTANTIATE_TEST_SUITE_P(
    KeyRepeats, Holds,
    ::testing::Values(
        HoldCase{"a tap", 660, {{true, 1000}, {false, 1060, false}}},
        HoldCase{"a slow tap, past half the delay", 660, {{true, 1000}, {false, 1330, true}}},
        HoldCase{"a tap across the server clock's wrap", 660, {{true, kWrap}, {false, kWrap + 60}}},
        HoldCase{"delay unknown", 0, {{true, 1000}, {false, 1010, true}}},
        HoldCase{"a release without a press seen (held at start)", 660, {{false, 50, true}}},
        // Repeat presses do not begin a new hold: every repeat release comes
        // late and waits for its press.
        HoldCase{"a held key repeating as pairs",
                 660,
                 {{true, 1000},
                  {false, 1660, true},
                  {true, 1660},
                  {false, 1700, true},
                  {true, 1700},
                  {false, 1740, true},
                  {true, 1740},
                  {false, 1790, true},
                  {true, 5000},
                  {false, 5050, false}}},
        // A keyboard elsewhere repeats sooner than the server says: its first
        // repeat is taken for a tap once, later holds by the delay it keeps.
        HoldCase{"a keyboard repeating sooner than the server's delay",
                 660,
                 {{true, 1000},
                  {false, 1150, false},
                  {true, 1151},
                  {false, 1190, true},
                  {true, 1190},
                  {false, 1200, true},
                  {true, 3000},
                  {false, 3080, true},
                  {true, 4000},
                  {false, 4060, false}}},
        HoldCase{"a second tap soon after a tap",
                 660,
                 {{true, 1000}, {false, 1060, false}, {true, 1150}, {false, 1210, false}}}),
    [](const ::testing::TestParamInfo<HoldCase>& tested) {
        std::string name;
        for (const char* p = tested.param.what; *p != '\0'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
        }
        return name;
    });

TEST(KeyRepeats, OnlyAPressOfTheSameKeyAtOnceMakesARepeat) {
    const struct {
        const char* what;
        KeyRepeats::KeyEvent next;
        bool repeat;
    } cases[] = {
        {"press of the key at once", {kF12, true, 500}, true},
        {"press of the key within the gap", {kF12, true, 520}, true},
        {"press of the key later: a second tap that waited", {kF12, true, 521}, false},
        {"press of another key", {kF11, true, 500}, false},
        {"release of the key", {kF12, false, 500}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyRepeats::IsRepeat(kF12, 500, c.next), c.repeat) << c.what;
    }
    // Across the server clock's wrap.
    EXPECT_TRUE(KeyRepeats::IsRepeat(kF12, 0xfffffffbU, {kF12, true, 5}));
    EXPECT_FALSE(KeyRepeats::IsRepeat(kF12, 0xfffffffbU, {kF12, true, 25}));
}

} // namespace
} // namespace tavrel::platform
