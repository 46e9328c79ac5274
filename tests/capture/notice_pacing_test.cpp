/*
 * Tests NoticePacing::Due, which takes the time a capture's file was complete and answers whether
 * that capture gets a notice. Each case feeds its times, in order, to one fresh NoticePacing and
 * compares the list of answers.
 */
#include "capture/notice_pacing.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrel::capture {
namespace {

using std::chrono::milliseconds;

struct PacingCase {
    const char* what;
    std::vector<int> savedAtMs;  // when each capture's file was complete
    std::vector<bool> announced; // which of them get a notice
};

class NoticePacingTest : public testing::TestWithParam<PacingCase> {};

TEST_P(NoticePacingTest, AnnouncesAtMostOnceASecond) {
    const PacingCase& c = GetParam();
    NoticePacing pacing;
    // All times are offsets from a point far from the clock's epoch.
    const NoticePacing::Clock::time_point start{milliseconds(5'000'000)};
    std::vector<bool> announced;
    for (const int at : c.savedAtMs) {
        announced.push_back(pacing.Due(start + milliseconds(at)));
    }
    EXPECT_EQ(announced, c.announced);
}

// In "after a quiet spell", 60000 comes a minute after the notice at 0 and is announced, while
// 60001 comes 1 ms after it and is not.
INSTANTIATE_TEST_SUITE_P(
    Captures, NoticePacingTest,
    testing::Values(PacingCase{"one", {0}, {true}},
                    PacingCase{"a second apart", {0, 1000, 2000}, {true, true, true}},
                    PacingCase{"a key pressed twice quickly", {0, 999}, {true, false}},
                    // The gap counts from the last notice, not from the last capture:
                    // a steady stream still gets one a second.
                    PacingCase{"timed every 400 ms",
                               {0, 400, 800, 1200, 1600, 2000, 2400},
                               {true, false, false, true, false, false, true}},
                    PacingCase{"the same moment twice", {0, 0}, {true, false}},
                    PacingCase{
                        "after a quiet spell", {0, 300, 60000, 60001}, {true, false, true, false}}),
    [](const testing::TestParamInfo<PacingCase>& param) {
        // Characters other than letters and digits become '_', since parameter names may hold only
        // those; for example, "a second apart" becomes "a_second_apart".
        std::string name = param.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

} // namespace
} // namespace tavrel::capture
