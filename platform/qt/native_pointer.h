#pragma once

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QWindow>
#include <cstdint>
#include <optional>

#include "platform/pointer_event_log.h"

namespace tavrel::platform {

// The pointer positions, in screen pixels, of the pointer events the X server
// sends to one window, handed out in the order the toolkit delivers them.
// Needed where a position must be exact to the screen pixel: when the toolkit
// scales the interface it rounds event positions to its own, larger units.
class NativePointerPositions final : public QAbstractNativeEventFilter {
  public:
    using Kind = PointerEventLog::Kind;

    // Watches the events of `window` from now until it goes.
    explicit NativePointerPositions(WId window);
    ~NativePointerPositions() override;
    NativePointerPositions(const NativePointerPositions&) = delete;
    NativePointerPositions& operator=(const NativePointerPositions&) = delete;

    // The position, in root coordinates, of the event the toolkit delivers
    // now as one of that kind and time, `near` being the toolkit's own
    // rounded position of it in root coordinates; none when no such event
    // was seen (one the toolkit made up itself).
    std::optional<QPoint> Take(Kind kind, std::uint64_t timestamp, QPoint near);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    WId window_;
    int inputOpcode_ = -1; // XInput's major opcode; -1 without it
    PointerEventLog log_;
};

} // namespace tavrel::platform
