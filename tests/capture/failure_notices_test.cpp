#include "capture/failure_notices.h"
#include "persist/language_strings.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrel::capture {
namespace {

// What happens, in order: 'a' the timer is switched on, 'i' off (or a capture
// succeeds without it), 's' saving starts, 'f' a capture fails while the
// window is hidden (a tick while the timer runs, else one asked for by hand),
// 'h' one fails while the window is shown (the title alone says it), 'o' a
// capture succeeds with the timer on.
struct Run {
    const char* name;
    std::string events;
    int told;
};

void PrintTo(const Run& run, std::ostream* os) {
    *os << run.name;
}

class FailureNoticesTest : public ::testing::TestWithParam<Run> {};

TEST_P(FailureNoticesTest, TellsWhatTheUserNeedsToKnowOnce) {
    FailureNotices notices;
    int told = 0;
    bool timer = false;
    for (const char event : GetParam().events) {
        switch (event) {
        case 's':
            notices.statusShown(persist::line::kSaving);
            break;
        case 'o':
            notices.statusShown(persist::line::kAutoRunning);
            break;
        case 'a':
            timer = true;
            notices.statusShown(persist::line::kAutoRunning);
            break;
        case 'i':
            timer = false;
            notices.statusShown(persist::line::kIdle);
            break;
        case 'h':
            // Not told: mayTell is asked, told is not called.
            EXPECT_TRUE(notices.mayTell(timer));
            break;
        case 'f':
            if (notices.mayTell(timer)) {
                notices.told();
                ++told;
            }
            break;
        default:
            FAIL() << "unknown event " << event;
        }
    }
    EXPECT_EQ(told, GetParam().told);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FailureNoticesTest,
    ::testing::Values(Run{"EachCaptureByHand", "sfsfsf", 3}, Run{"ATimerRunOnce", "asfsfsfsf", 1},
                      Run{"ASuccessEndsTheRun", "asfsfsososfsf", 2},
                      Run{"SwitchingTheTimerOffAndOnEndsTheRun", "asfsfiasfsf", 2},
                      Run{"AFailureWhileShownLeavesTheRunUntold", "ashshsf", 1},
                      Run{"ByHandAfterATimerRun", "asfsfisf", 2}),
    [](const ::testing::TestParamInfo<Run>& run) { return std::string(run.param.name); });

} // namespace
} // namespace tavrel::capture
