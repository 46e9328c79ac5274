/*
 * Geometry for picking on a frozen screen: finding the first listed window that holds a point, and
 * mapping a layout rectangle onto the picture's pixels.
 */
#include "triggers/frozen_pick.h"

#include <algorithm>
#include <cmath>

namespace tavrel::triggers {

std::optional<platform::WindowPlace>
WindowAt(const std::vector<platform::WindowPlace>& topmostFirst, platform::Point point) {
    for (const platform::WindowPlace& place : topmostFirst) {
        const platform::Rect& r = place.outer;
        // Right and bottom edges are exclusive, and the first hit is returned, so order decides
        // which of several overlapping windows wins.
        if (!r.empty() && point.x >= r.x && point.x < r.x + r.width && point.y >= r.y &&
            point.y < r.y + r.height) {
            return place;
        }
    }
    return std::nullopt;
}

platform::Rect PictureRect(platform::Rect layout, platform::Rect screen, double scale) {
    // Offsets from the screen's corner are scaled, rounded, then clamped. With scale 1.5, a screen
    // at x 100, width 800, and layout x 90, width 40: left is clamp(-15) = 0, right is lround(45)
    // = 45, width 45.
    const auto edge = [scale](int units) { return static_cast<int>(std::lround(units * scale)); };
    const int width = edge(screen.width);
    const int height = edge(screen.height);
    const int left = std::clamp(edge(layout.x - screen.x), 0, width);
    const int top = std::clamp(edge(layout.y - screen.y), 0, height);
    const int right = std::clamp(edge(layout.x + layout.width - screen.x), 0, width);
    const int bottom = std::clamp(edge(layout.y + layout.height - screen.y), 0, height);
    return {left, top, right - left, bottom - top};
}

} // namespace tavrel::triggers
