/*
 * Checks that PointerEventLog pairs each event a toolkit delivers, given with its rounded
 * position, with the exact root position remembered when that event was seen. Each case feeds
 * Remember the seen events in order, then calls Take once per delivery and compares the answer, so
 * the cases also fix what each Take leaves for the next one.
 */
#include "platform/pointer_event_log.h"

#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace tavrel::platform {
namespace {

using Kind = PointerEventLog::Kind;

struct Event {
    Kind kind;
    std::uint32_t time;
    Point root;
};

// One event as the toolkit hands it on; exact is what Take must answer, nullopt where no
// remembered event may match.
struct Delivery {
    Kind kind;
    std::uint32_t time;
    Point near; // as the toolkit rounded it
    std::optional<Point> exact;
};

struct Case {
    const char* name;
    std::vector<Event> seen;
    std::vector<Delivery> delivered;
};

TEST(PointerEventLog, EachDeliveredEventGetsItsOwnExactPosition) {
    // In the rounded case, near 102 lies closer to 103 than to 100, so 103 is the answer. The last
    // two cases show that a Take which answers passes over earlier events left untaken, while one
    // that finds nothing leaves the log as it was.
    const Case cases[] = {
        {"motions within one millisecond merged into the last",
         {{Kind::Press, 7, {700, 600}},
          {Kind::Motion, 8, {500, 350}},
          {Kind::Motion, 8, {400, 226}},
          {Kind::Motion, 8, {300, 101}},
          {Kind::Release, 9, {300, 101}}},
         {{Kind::Press, 7, {700, 600}, Point{700, 600}},
          {Kind::Motion, 8, {300, 101}, Point{300, 101}},
          {Kind::Release, 9, {300, 101}, Point{300, 101}}}},
        {"motions within one millisecond delivered one by one",
         {{Kind::Motion, 8, {10, 10}}, {Kind::Motion, 8, {11, 10}}, {Kind::Motion, 8, {12, 10}}},
         {{Kind::Motion, 8, {10, 10}, Point{10, 10}},
          {Kind::Motion, 8, {11, 10}, Point{11, 10}},
          {Kind::Motion, 8, {12, 10}, Point{12, 10}}}},
        {"rounded to larger units, the nearest is the one",
         {{Kind::Motion, 8, {100, 100}}, {Kind::Motion, 8, {103, 100}}},
         {{Kind::Motion, 8, {102, 100}, Point{103, 100}}}},
        {"a press, a motion and a release in the same millisecond",
         {{Kind::Press, 5, {1, 1}}, {Kind::Motion, 5, {2, 2}}, {Kind::Release, 5, {2, 2}}},
         {{Kind::Press, 5, {1, 1}, Point{1, 1}},
          {Kind::Motion, 5, {2, 2}, Point{2, 2}},
          {Kind::Release, 5, {2, 2}, Point{2, 2}}}},
        {"a motion made up before a press away from the pointer",
         {{Kind::Press, 5, {40, 50}}},
         {{Kind::Motion, 5, {40, 50}, Point{40, 50}}, {Kind::Press, 5, {40, 50}, Point{40, 50}}}},
        {"events never delivered are passed over",
         {{Kind::Motion, 3, {1, 1}}, {Kind::Press, 4, {9, 9}}},
         {{Kind::Press, 4, {9, 9}, Point{9, 9}}, {Kind::Motion, 3, {1, 1}, std::nullopt}}},
        {"an event the toolkit made up at a time never seen",
         {{Kind::Motion, 3, {1, 1}}},
         {{Kind::Release, 4, {1, 1}, std::nullopt}, {Kind::Motion, 3, {1, 1}, Point{1, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerEventLog log;
        for (const Event& e : c.seen) {
            log.Remember(e.kind, e.time, e.root);
        }
        int n = 0;
        for (const Delivery& d : c.delivered) {
            SCOPED_TRACE(testing::Message() << "delivery " << n++);
            // Deliveries are taken in order, each from the log the ones before it left.
            EXPECT_EQ(log.Take(d.kind, d.time, d.near), d.exact);
        }
    }
}

} // namespace
} // namespace tavrel::platform
