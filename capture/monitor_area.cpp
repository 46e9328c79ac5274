/*
 * Geometry for monitor-based captures: picking the rectangle a standard capture covers, the
 * bounding box of several monitors, and blackening the pixels of a read that no monitor covers.
 * Coordinates are summed in long long so that positions near the int limits do not overflow. The
 * grab code calls these in order: the area first, then the read, then BlackenOffMonitors on the
 * read pixels.
 */
#include "capture/monitor_area.h"

#include "capture/settings.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tavrel::capture {
namespace {

bool Contains(const platform::Rect& r, platform::Point p) {
    // The test is half-open: a monitor at x 0 with width 1920 holds x 1919 but not 1920, so a
    // pointer on a shared edge belongs to one of the two monitors.
    return p.x >= r.x && p.y >= r.y &&
           static_cast<long long>(p.x) < static_cast<long long>(r.x) + r.width &&
           static_cast<long long>(p.y) < static_cast<long long>(r.y) + r.height;
}

// The palette entry that shows black; 0 where none does exactly.
std::uint8_t BlackIndex(const platform::GrabbedPixels& pixels) {
    if (!pixels.palette) {
        return 0;
    }
    const platform::Palette& palette = *pixels.palette;
    std::size_t best = 0;
    // The start lies above the largest possible sum of 765, so the first entry always wins at
    // first. Only a strictly smaller sum replaces it, so ties keep the earlier index, and an empty
    // palette gives 0.
    int bestSum = 3 * 255 + 1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int sum = palette[i].red + palette[i].green + palette[i].blue;
        if (sum < bestSum) {
            best = i;
            bestSum = sum;
        }
    }
    return static_cast<std::uint8_t>(best);
}

} // namespace

platform::Rect BoundingBox(const std::vector<platform::Rect>& monitors) {
    long long left = 0;
    long long top = 0;
    long long right = 0;
    long long bottom = 0;
    // The first non-empty monitor seeds all four edges, and empty entries are skipped. For
    // example, {0,0,1920,1080} and {1920,-200,1280,1024} give right 3200 and bottom 1080, so the
    // box is {0,-200,3200,1280}.
    bool any = false;
    for (const platform::Rect& m : monitors) {
        if (m.empty()) {
            continue;
        }
        const long long r = static_cast<long long>(m.x) + m.width;
        const long long b = static_cast<long long>(m.y) + m.height;
        left = any ? std::min<long long>(left, m.x) : m.x;
        top = any ? std::min<long long>(top, m.y) : m.y;
        right = any ? std::max(right, r) : r;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }
    if (!any) {
        return {};
    }
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

platform::Rect StandardCaptureArea(const std::vector<platform::Rect>& monitors,
                                   std::optional<platform::Point> pointer, int choice) {
    if (monitors.empty()) {
        return {};
    }
    if (choice == kAllMonitors) {
        return BoundingBox(monitors);
    }
    // A pointer that is unknown or lies in a gap between monitors falls through to the primary
    // monitor, as does any choice value not handled above.
    if (choice == kMonitorUnderPointer && pointer) {
        for (const platform::Rect& m : monitors) {
            if (Contains(m, *pointer)) {
                return m;
            }
        }
    }
    return monitors.front();
}

void BlackenOffMonitors(platform::GrabbedPixels& pixels, platform::Rect area,
                        const std::vector<platform::Rect>& monitors) {
    // A size mismatch leaves the pixels untouched, because the column arithmetic assumes one pixel
    // per point of `area`.
    if (!pixels.storage || pixels.width != area.width || pixels.height != area.height) {
        return;
    }
    const int bytes = platform::BytesPerPixel(pixels.format);
    // Indexed pictures use the darkest palette entry. Other formats are filled with zero bytes.
    const int black = pixels.format == platform::PixelFormat::Indexed8 ? BlackIndex(pixels) : 0;
    std::uint8_t* data = pixels.storage->data();
    std::vector<std::pair<long long, long long>> covered; // columns of the picture, [from, to)
    for (int row = 0; row < pixels.height; ++row) {
        const long long y = static_cast<long long>(area.y) + row;
        covered.clear();
        for (const platform::Rect& m : monitors) {
            if (m.empty() || y < m.y || y >= static_cast<long long>(m.y) + m.height) {
                continue;
            }
            // Each monitor that crosses this row is clipped to the picture's columns. With area.x
            // -1920, a width of 3840 and a monitor at x 0 with width 1920, the span is [1920,
            // 3840).
            const long long from = std::max<long long>(0, static_cast<long long>(m.x) - area.x);
            const long long to =
                std::min<long long>(pixels.width, static_cast<long long>(m.x) + m.width - area.x);
            if (from < to) {
                covered.emplace_back(from, to);
            }
        }
        // Once sorted by start, the spans are walked once: the gap before each span is blackened,
        // and `column` jumps to the furthest end seen, so the space between overlapping monitors
        // stays untouched.
        std::sort(covered.begin(), covered.end());
        // Rows are reached through stride, which may exceed width times bytes.
        std::uint8_t* line = data + static_cast<std::size_t>(row) * pixels.stride;
        long long column = 0;
        const auto blacken = [&](long long from, long long to) {
            if (from < to) {
                std::memset(line + from * bytes, black,
                            static_cast<std::size_t>(to - from) * bytes);
            }
        };
        for (const auto& [from, to] : covered) {
            blacken(column, from);
            column = std::max(column, to);
        }
        // Whatever lies after the last covered column is blackened too.
        blacken(column, pixels.width);
    }
}

} // namespace tavrel::capture
