#pragma once

#include "platform/abilities.h"
#include "platform/geometry.h"
#include "platform/pixels.h"
#include "platform/pointer_image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::platform {

// A window of the desktop, 0 for none.
using WindowId = std::uint32_t;

// A window and its outer rectangle.
struct WindowPlace {
    WindowId window = 0;
    Rect outer;
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// The window services the capture code needs. Every call may find the window
// gone: it then returns an empty result and never ends the program.
class Display {
  public:
    virtual ~Display() = default;

    // What this desktop can do, stated by each display itself.
    virtual Abilities abilities() const = 0;

    // Stands for the whole screen where a window is asked for.
    virtual WindowId root() const = 0;
    // The primary monitor in root coordinates (the whole screen where the
    // display names no primary monitor).
    virtual Rect primaryMonitor() = 0;
    // Every monitor in root (layout) coordinates, the primary one first.
    virtual std::vector<Rect> monitors() { return {primaryMonitor()}; }
    // The active top-level window, 0 when none.
    virtual WindowId activeWindow() = 0;
    // The window's outer rectangle in root coordinates: for a top-level
    // window (or its frame, or a part of the frame) the frame the window
    // manager drew around it; for a control, its own rectangle with border.
    virtual std::optional<Rect> outerRect(WindowId window) = 0;
    // The window's own (client) rectangle, inside its border, in root
    // coordinates.
    virtual std::optional<Rect> clientRect(WindowId window) = 0;
    // The deepest mapped window under the pointer, and the pointer position.
    virtual WindowId windowUnderPointer() = 0;
    virtual std::optional<Point> pointerPosition() = 0;
    // True for a child window (a control) or a top-level window owned by
    // another (a transient dialog); false for an application's own top-level.
    virtual bool isChildOrOwned(WindowId window) = 0;
    // The top-level windows shown now with their outer rectangles, topmost
    // first. Needed only where the display does not track the pointer; empty
    // on displays that do.
    virtual std::vector<WindowPlace> windows() { return {}; }
    // The pixels of a rectangle given in root coordinates, as they are on the
    // screen, handed to `done`: parts outside the screen read as black; none
    // on failure. done is called exactly once, on the thread that asked (the
    // window's): before this returns where the display reads the pixels
    // itself, later from that thread's event loop where it must ask another
    // process for them. A display destroyed before it answers drops done
    // uncalled. Whoever asks must not rely on being called at once, and must
    // guard what done touches if that may go before the answer comes.
    using PixelsRead = std::function<void(std::optional<GrabbedPixels>)>;
    virtual void readScreenThen(Rect area, PixelsRead done) = 0;
    // The same with the pointer in the picture, on displays that say
    // copiesPointer; the same promises.
    virtual void readScreenWithPointerThen(Rect area, PixelsRead done) {
        readScreenThen(area, std::move(done));
    }
    // The pointer's picture and place now; none where the display cannot
    // tell.
    virtual std::optional<PointerImage> pointerImage() { return std::nullopt; }
};

} // namespace tavrel::platform
