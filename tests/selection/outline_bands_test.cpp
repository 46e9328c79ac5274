/*
 * Checks OutlineBands, which gives the four bands of a given thickness that outline a rectangle on
 * a screen. The bands lie just outside the rectangle where the screen has room and move inside at
 * its edges. They are cut to the part of the rectangle that can be seen, and all four are empty
 * for an empty or off-screen rectangle.
 */
#include "platform/outline_bands.h"

#include <gtest/gtest.h>

namespace tavrel::platform {
namespace {

using Bands = std::array<Rect, 4>; // top, bottom, left, right

TEST(OutlineBands, LieOutsideWhereTheScreenHasRoomAndInsideAtItsEdges) {
    const Rect screen{0, 0, 1000, 800};
    struct Case {
        const char* name;
        Rect rect;
        Bands expected;
    };
    // Room everywhere: the top band starts 5 to the left and 5 above, at (95, 45), and spans 200 +
    // 2 × 5 = 210. The side bands run only the rectangle's own height, so the corners belong to
    // the top and bottom bands.
    const Case cases[] = {
        {"room everywhere",
         {100, 50, 200, 100},
         {Rect{95, 45, 210, 5}, Rect{95, 150, 210, 5}, Rect{95, 50, 5, 100},
          Rect{300, 50, 5, 100}}},
        {"the whole screen",
         {0, 0, 1000, 800},
         {Rect{0, 0, 1000, 5}, Rect{0, 795, 1000, 5}, Rect{0, 5, 5, 790}, Rect{995, 5, 5, 790}}},
        {"at the top left corner",
         {2, 0, 100, 100},
         {Rect{2, 0, 105, 5}, Rect{2, 100, 105, 5}, Rect{2, 5, 5, 95}, Rect{102, 5, 5, 95}}},
        {"partly off the screen: only the seen part",
         {-50, 700, 100, 200},
         {Rect{0, 695, 55, 5}, Rect{0, 795, 55, 5}, Rect{0, 700, 5, 95}, Rect{50, 700, 5, 95}}},
        {"small, at the corner",
         {0, 0, 6, 6},
         {Rect{0, 0, 11, 5}, Rect{0, 6, 11, 5}, Rect{0, 5, 5, 1}, Rect{6, 5, 5, 1}}},
        {"off the screen", {2000, 10, 50, 50}, Bands{}},
        {"empty", {10, 10, 0, 50}, Bands{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OutlineBands(c.rect, 5, screen), c.expected) << c.name;
    }
    // A screen narrower than two bands: they fill it without overlapping.
    EXPECT_EQ(OutlineBands({0, 0, 6, 6}, 5, {0, 0, 6, 6}),
              (Bands{Rect{0, 0, 6, 3}, Rect{0, 3, 6, 3}, Rect{}, Rect{}}));
}

} // namespace
} // namespace tavrel::platform
