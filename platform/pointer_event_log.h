#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/geometry.h"

namespace tavrel::platform {

// The pointer events the display server sent to one window, in screen
// pixels, handed out again in the order the toolkit delivers them.
//
// The toolkit reads a whole batch of events before it delivers the first, so
// the event seen last is not the one being delivered; a fast hand or a
// 1000 Hz mouse sends several events within one millisecond, so neither does
// the time alone tell one event from the next; and the toolkit may merge
// motions it has not delivered yet into one at the last position. A
// delivered event therefore takes, of the unclaimed events of its kind and
// time, the one nearest to the position the toolkit itself gives.
class PointerEventLog {
  public:
    enum class Kind { Press, Motion, Release };

    void Remember(Kind kind, std::uint32_t time, Point root);

    // The exact position of the event delivered now as one of that kind and
    // time, `near` being its position as the toolkit rounded it; none when no
    // such event was seen (one the toolkit made up itself).
    std::optional<Point> Take(Kind kind, std::uint32_t time, Point near);

  private:
    struct Seen {
        Kind kind;
        std::uint32_t time;
        Point root;
    };
    std::deque<Seen> recent_;
};

} // namespace tavrel::platform
