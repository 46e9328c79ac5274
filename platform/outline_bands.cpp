/*
 * Frames the visible part of a rectangle with four bands. It works on 64-bit edges so that a
 * position plus a size cannot overflow int. Each side's band goes outside the rectangle where the
 * screen has room for it, and inside otherwise. The bands are then cut between the outer and the
 * inner edges.
 */
#include "platform/outline_bands.h"

#include <algorithm>

namespace tavrel::platform {
namespace {

// Edges as 64-bit numbers: a window may claim any 32-bit position.
struct Edges {
    long long left;
    long long top;
    long long right;
    long long bottom;
};

Edges EdgesOf(const Rect& r) {
    return {r.x, r.y, static_cast<long long>(r.x) + r.width,
            static_cast<long long>(r.y) + r.height};
}

Rect RectOf(long long left, long long top, long long right, long long bottom) {
    // Degenerate spans become an empty Rect.
    if (right <= left || bottom <= top) {
        return {};
    }
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

} // namespace

std::array<Rect, 4> OutlineBands(Rect rect, int width, Rect screen) {
    if (rect.empty() || screen.empty()) {
        return {};
    }
    const Edges s = EdgesOf(screen);
    const Edges r = EdgesOf(rect);
    // What the user can see of the rectangle.
    const Edges seen{std::max(r.left, s.left), std::max(r.top, s.top), std::min(r.right, s.right),
                     std::min(r.bottom, s.bottom)};
    // The rectangle lies wholly off the screen.
    if (seen.right <= seen.left || seen.bottom <= seen.top) {
        return {};
    }
    // A width below 1 is treated as 1.
    const long long w = std::max(width, 1);
    Edges outer = seen;
    Edges inner = seen;
    // With the screen starting at 0, seen.left=2 and w=3, the band does not fit outside, so it
    // lies inside, from 2 to 5.
    if (seen.left - w >= s.left) {
        outer.left -= w;
    } else {
        inner.left += w;
    }
    if (seen.top - w >= s.top) {
        outer.top -= w;
    } else {
        inner.top += w;
    }
    if (seen.right + w <= s.right) {
        outer.right += w;
    } else {
        inner.right -= w;
    }
    if (seen.bottom + w <= s.bottom) {
        outer.bottom += w;
    } else {
        inner.bottom -= w;
    }
    // A rectangle narrower than two bands is filled by them.
    if (inner.right < inner.left) {
        inner.left = inner.right = (seen.left + seen.right) / 2;
    }
    if (inner.bottom < inner.top) {
        inner.top = inner.bottom = (seen.top + seen.bottom) / 2;
    }
    // The top and bottom bands span the full outer width, while the side bands run only between
    // the inner top and bottom, so no corner is covered twice.
    return {RectOf(outer.left, outer.top, outer.right, inner.top),
            RectOf(outer.left, inner.bottom, outer.right, outer.bottom),
            RectOf(outer.left, inner.top, inner.left, inner.bottom),
            RectOf(inner.right, inner.top, outer.right, inner.bottom)};
}

} // namespace tavrel::platform
