// Picking a window on a frozen screen: which window a point falls on, and
// where a window lies in the frozen picture.
#include "triggers/frozen_pick.h"

#include <gtest/gtest.h>

namespace tavrel::triggers {
namespace {

using platform::Point;
using platform::Rect;
using platform::WindowPlace;

TEST(FrozenPick, ThePointFallsOnTheTopmostWindowThere) {
    // Topmost first: a full-screen window on the right output, a floating
    // window over the tiled one on the left.
    const std::vector<WindowPlace> windows{
        {7, {1920, 0, 1280, 1024}}, {5, {100, 100, 300, 200}}, {3, {0, 0, 1920, 1080}}};
    const struct {
        Point point;
        platform::WindowId expected;
    } cases[] = {
        {{150, 150}, 5},   {{99, 150}, 3},    {{399, 299}, 5},   {{400, 300}, 3},
        {{1919, 0}, 3},    {{1920, 0}, 7},    {{3199, 1023}, 7}, {{3200, 0}, 0},
        {{1000, 1050}, 3}, {{1000, 1080}, 0}, // below the left output
    };
    for (const auto& c : cases) {
        const auto found = WindowAt(windows, c.point);
        EXPECT_EQ(found ? found->window : 0, c.expected) << c.point.x << "," << c.point.y;
    }
}

TEST(FrozenPick, WindowsMapToPicturePixelsAtTheScreensScale) {
    const struct {
        Rect layout;
        Rect screen;
        double scale;
        Rect expected;
    } cases[] = {
        {{100, 100, 300, 200}, {0, 0, 1920, 1080}, 1, {100, 100, 300, 200}},
        // A screen right of another: its own corner is the picture's origin.
        {{2000, 10, 100, 50}, {1920, 0, 1280, 1024}, 1, {80, 10, 100, 50}},
        // Scale 2: twice the pixels of the layout.
        {{2000, 10, 100, 50}, {1920, 0, 640, 512}, 2, {160, 20, 200, 100}},
        // Parts off the screen are cut away.
        {{1800, -20, 300, 100}, {0, 0, 1920, 1080}, 1, {1800, 0, 120, 80}},
        {{-500, -500, 100, 100}, {0, 0, 1920, 1080}, 1, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureRect(c.layout, c.screen, c.scale), c.expected)
            << c.layout.x << "," << c.layout.y << " scale " << c.scale;
    }
}

} // namespace
} // namespace tavrel::triggers
