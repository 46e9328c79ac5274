#pragma once

#include "platform/pointer_event_log.h"

#include <QPoint>
#include <QWindow>
#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace tavrel::platform {

// The pointer positions, in screen pixels, of the pointer events the window
// system sends to one window, handed out in the order the toolkit delivers
// them. Needed where a position must be exact to the screen pixel: when the
// toolkit scales the interface it rounds event positions to its own, larger
// units.
class PointerPositions {
  public:
    using Kind = PointerEventLog::Kind;

    virtual ~PointerPositions() = default;

    // The position, in root coordinates, of the event the toolkit delivers
    // now as one of that kind and time, `near` being the toolkit's own
    // rounded position of it in root coordinates; none when no such event
    // was seen (one the toolkit made up itself).
    virtual std::optional<QPoint> Take(Kind kind, std::uint64_t timestamp, QPoint near) = 0;
};

// What the program's own windows need of the window system the toolkit shows
// them on, beyond what the toolkit offers. Chosen by the toolkit's platform,
// not by the desktop that is read (see LoadWindowSystem in
// platform/loader.h): a grab through another connection must see these
// windows as the toolkit left them.
class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // Watches the pointer events of `window` from now until the result goes;
    // null where the window system tells no more than the toolkit does.
    virtual std::unique_ptr<PointerPositions> WatchPointer(WId window) = 0;
    // Lets pending window events run (nested in the caller), then waits until
    // the window system has carried out everything this program's windows
    // asked for up to now: a grab that follows through another connection
    // then sees the windows as they were just shown, hidden or repainted.
    virtual void ProcessPendingEvents() = 0;
    // Hides a shown top-level window and returns once the window system
    // shows neither it nor the frame a window manager drew around it, so
    // that a grab that follows cannot contain them. Where the window system
    // cannot tell, it only hides the window and lets pending events run.
    virtual void HideFromScreen(QWidget& window) = 0;
};

} // namespace tavrel::platform
