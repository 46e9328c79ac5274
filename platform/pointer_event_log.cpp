#include "platform/pointer_event_log.h"

#include <algorithm>
#include <iterator>

namespace tavrel::platform {
namespace {

// Enough for the events of one batch the toolkit reads before delivering.
constexpr std::size_t kKept = 256;

long long SquaredDistance(Point a, Point b) {
    const long long dx = static_cast<long long>(a.x) - b.x;
    const long long dy = static_cast<long long>(a.y) - b.y;
    return dx * dx + dy * dy;
}

} // namespace

void PointerEventLog::Remember(Kind kind, std::uint32_t time, Point root) {
    recent_.push_back({kind, time, root});
    if (recent_.size() > kKept) {
        recent_.pop_front();
    }
}

std::optional<Point> PointerEventLog::Take(Kind kind, std::uint32_t time, Point near) {
    const auto first = std::find_if(recent_.begin(), recent_.end(),
                                    [time](const Seen& seen) { return seen.time == time; });
    if (first == recent_.end()) {
        return std::nullopt;
    }
    if (kind == Kind::Motion && first->kind != Kind::Motion) {
        // Before a press or release away from the last position the toolkit
        // makes up a motion to it; the press or release itself comes next.
        return first->root;
    }
    auto match = recent_.end();
    if (kind == Kind::Motion) {
        // Of the motions in a row at this time, the toolkit delivers each or
        // only a later one in place of those before it.
        for (auto it = first; it != recent_.end() && it->kind == Kind::Motion && it->time == time;
             ++it) {
            if (match == recent_.end() ||
                SquaredDistance(it->root, near) < SquaredDistance(match->root, near)) {
                match = it;
            }
        }
    } else {
        match = std::find_if(first, recent_.end(), [kind, time](const Seen& seen) {
            return seen.time == time && seen.kind == kind;
        });
    }
    if (match == recent_.end()) {
        return std::nullopt;
    }
    const Point root = match->root;
    // Those before it were merged into it or never delivered (wheel clicks,
    // say).
    recent_.erase(recent_.begin(), std::next(match));
    return root;
}

} // namespace tavrel::platform
