/*
 * Turns each kind of capture request into a rectangle of the screen, hands it to the display's
 * read, and wraps the pixels the read returns as a shared picture for `done`. Window and
 * whole-screen grabs reduce to GrabWindowAreaThen or GrabAreaThen. Monitor grabs blacken what lies
 * on no monitor before wrapping. The standard capture may also draw the pointer. Every failure (an
 * empty area, a vanished window, a failed read) hands `done` an empty picture and returns, so each
 * path calls `done` once, either directly or through the read's callback.
 */
#include "capture/grab.h"

#include "capture/monitor_area.h"
#include "capture/pointer_drawing.h"
#include "capture/settings.h"

#include <limits>
#include <utility>

namespace tavrel::capture {
namespace {

// A freshly made picture is what every failure path hands over, so a callback never receives null.
CapturedPicturePtr EmptyPicture() {
    return std::make_shared<const CapturedPicture>();
}

} // namespace

void GrabWindowAreaThen(platform::Display& display, platform::WindowId window, bool clientArea,
                        int left, int top, int width, int height, PictureDone done) {
    // A zero or negative size is refused before the display is asked anything.
    if (width <= 0 || height <= 0) {
        done(EmptyPicture());
        return;
    }
    platform::Point origin;
    // The root's origin is fixed; asking the server would only cost time on
    // the full-screen path.
    if (window != display.root()) {
        // clientArea picks the client rectangle, otherwise the outer frame. A window that is gone
        // yields none and so an empty picture.
        auto rect = clientArea ? display.clientRect(window) : display.outerRect(window);
        if (!rect) {
            done(EmptyPicture());
            return;
        }
        origin = {rect->x, rect->y};
    }
    // The sums are done in long long because a window at x 2147483000 with left 1000 would
    // overflow int. Such a result is refused rather than wrapped.
    const long long x = static_cast<long long>(origin.x) + left;
    const long long y = static_cast<long long>(origin.y) + top;
    constexpr long long kMin = std::numeric_limits<int>::min();
    constexpr long long kMax = std::numeric_limits<int>::max();
    if (x < kMin || x > kMax || y < kMin || y > kMax) {
        done(EmptyPicture());
        return;
    }
    GrabAreaThen(display, {static_cast<int>(x), static_cast<int>(y), width, height},
                 std::move(done));
}

void GrabScreenThen(platform::Display& display, PictureDone done) {
    // Passing the root skips the window lookup, so the monitor's own position becomes the grab's
    // corner unchanged.
    const platform::Rect monitor = display.primaryMonitor();
    GrabWindowAreaThen(display, display.root(), false, monitor.x, monitor.y, monitor.width,
                       monitor.height, std::move(done));
}

void GrabWindowThen(platform::Display& display, platform::WindowId window, PictureDone done) {
    // Read the rectangle just asked for rather than asking again through
    // GrabWindowAreaThen: a window moving in between would otherwise be cut.
    const auto rect = window != 0 ? display.outerRect(window) : std::nullopt;
    // Window 0 is treated as no window: the display is not asked, and the picture is empty.
    if (!rect) {
        done(EmptyPicture());
        return;
    }
    GrabAreaThen(display, *rect, std::move(done));
}

void GrabForegroundWindowThen(platform::Display& display, PictureDone done) {
    GrabWindowThen(display, display.activeWindow(), std::move(done));
}

void GrabAreaThen(platform::Display& display, platform::Rect area, PictureDone done) {
    if (area.empty()) {
        done(EmptyPicture());
        return;
    }
    // The callback owns `done`. A read that returns no pixels still reaches `done`, with an empty
    // picture.
    display.readScreenThen(area, [done = std::move(done)](auto pixels) {
        done(pixels ? WrapBitmapAsPicture(std::move(*pixels)) : EmptyPicture());
    });
}

void GrabMonitorsThen(platform::Display& display, std::vector<platform::Rect> monitors,
                      PictureDone done) {
    // BoundingBox skips empty monitors. When none is left, nothing is read.
    const platform::Rect area = BoundingBox(monitors);
    if (area.empty()) {
        done(EmptyPicture());
        return;
    }
    display.readScreenThen(
        area, [area, monitors = std::move(monitors), done = std::move(done)](auto pixels) {
            if (!pixels) {
                done(EmptyPicture());
                return;
            }
            // Blackening edits the read pixels in place and uses `area` to map each monitor onto
            // the picture's columns.
            BlackenOffMonitors(*pixels, area, monitors);
            done(WrapBitmapAsPicture(std::move(*pixels)));
        });
}

void GrabStandardThen(platform::Display& display, const StandardChoice& choice, PictureDone done) {
    platform::Rect area;
    std::vector<platform::Rect> monitors;
    // The active window's outer rectangle is used directly, and `monitors` stays empty, so no
    // blackening follows.
    if (choice.activeWindowOnly) {
        const platform::WindowId window = display.activeWindow();
        const auto rect = window != 0 ? display.outerRect(window) : std::nullopt;
        if (!rect) {
            done(EmptyPicture());
            return;
        }
        area = *rect;
    } else {
        monitors = display.monitors();
        const bool tracks = display.abilities().tracksPointer;
        // The pointer position is asked only when the choice depends on it and the display can
        // track it. Otherwise StandardCaptureArea falls back to the primary monitor.
        const auto pointer = choice.monitors == kMonitorUnderPointer && tracks
                                 ? display.pointerPosition()
                                 : std::nullopt;
        area = StandardCaptureArea(monitors, pointer, choice.monitors);
        if (choice.monitors != kAllMonitors) {
            monitors.clear(); // one monitor: nothing of the picture lies off it
        }
    }
    if (area.empty()) {
        done(EmptyPicture());
        return;
    }
    const bool copiesPointer = display.abilities().copiesPointer;
    // Asked before the read, so that it shows the pointer of the same moment.
    std::optional<platform::PointerImage> pointer;
    // The pointer image is fetched only when the read cannot include the pointer itself. When it
    // can, readScreenWithPointerThen is used below and `pointer` stays none, so the pointer is
    // never drawn twice.
    if (choice.drawPointer && !copiesPointer) {
        pointer = display.pointerImage();
    }
    auto finish = [area, monitors = std::move(monitors), pointer = std::move(pointer),
                   done = std::move(done)](std::optional<platform::GrabbedPixels> pixels) {
        if (!pixels) {
            done(EmptyPicture());
            return;
        }
        // Only an all-monitor capture with two or more monitors can have gaps. A single monitor
        // fills its own bounding box.
        if (monitors.size() > 1) {
            BlackenOffMonitors(*pixels, area, monitors);
        }
        if (pointer) {
            DrawPointer(*pixels, area, *pointer);
        }
        done(WrapBitmapAsPicture(std::move(*pixels)));
    };
    if (choice.drawPointer && copiesPointer) {
        display.readScreenWithPointerThen(area, std::move(finish));
    } else {
        display.readScreenThen(area, std::move(finish));
    }
}

// The pixels are moved into a const shared picture that then owns them.
CapturedPicturePtr WrapBitmapAsPicture(platform::GrabbedPixels pixels) {
    return std::make_shared<const CapturedPicture>(std::move(pixels));
}

} // namespace tavrel::capture
