#pragma once

#include <chrono>
#include <optional>

namespace tavrel::capture {

// How often captures may be announced: timed captures can follow each other
// faster than anyone reads a notice, so a notice comes at most once a second
// and the captures in between pass silently.
class NoticePacing {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLeastGap{1000};

    // Whether a capture saved at this time gets a notice; one that does
    // starts the next gap.
    bool Due(Clock::time_point saved);

  private:
    std::optional<Clock::time_point> lastNotice_;
};

} // namespace tavrel::capture
