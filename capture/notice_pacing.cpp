/*
 * Lets a notice through when a second has passed since the last notice shown, not since the last
 * capture.
 */
#include "capture/notice_pacing.h"

namespace tavrel::capture {

bool NoticePacing::Due(Clock::time_point saved) {
    if (lastNotice_ && saved - *lastNotice_ < kLeastGap) {
        return false;
    }
    lastNotice_ = saved;
    return true;
}

} // namespace tavrel::capture
