#include "platform/key_repeats.h"

#include <algorithm>

namespace tavrel::platform {

void KeyRepeats::Pressed(std::uint8_t key, std::uint32_t time) {
    Times& times = keys_[key];
    const bool repeat = times.releasedAt && time - *times.releasedAt <= kRepeatGapMs;
    if (repeat && times.unseen && times.heldSince) {
        // The release taken for a tap was the first repeat of a held key:
        // later holds are judged by the delay this keyboard keeps.
        const std::uint32_t delay = *times.releasedAt - *times.heldSince;
        seenDelay_ = std::min(seenDelay_.value_or(delay), delay);
    }
    if (!repeat) {
        times.heldSince = time;
    }
    times.releasedAt.reset();
    times.unseen = false;
}

bool KeyRepeats::IsRepeat(std::uint8_t key, std::uint32_t time, const KeyEvent& next) {
    // A press of the same key well after the release is a second tap that
    // waited with it while the program was busy.
    return next.press && next.key == key && next.time - time <= kRepeatGapMs;
}

std::uint32_t KeyRepeats::tapLimit() const {
    // Half the delay: on a nested or remote display the press and its first
    // repeat each reach the server with a delay of their own, so the time
    // between them can come out shorter than the delay itself.
    return std::min(repeatDelay_, seenDelay_.value_or(repeatDelay_)) / 2;
}

bool KeyRepeats::MayRepeat(std::uint8_t key, std::uint32_t time) const {
    const Times& times = keys_[key];
    return !times.heldSince || time - *times.heldSince >= tapLimit();
}

void KeyRepeats::Released(std::uint8_t key, std::uint32_t time, bool unseen) {
    Times& times = keys_[key];
    times.releasedAt = time;
    times.unseen = unseen;
}

} // namespace tavrel::platform
