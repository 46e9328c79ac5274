#pragma once

#include "platform/pointer_event_log.h"
#include "platform/window_system.h"

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QWindow>
#include <cstdint>
#include <optional>

namespace tavrel::platform {

// The positions the X server sends with the core and XInput 2 pointer events
// of one window, read as the toolkit's own X connection receives them.
class X11PointerPositions final : public QAbstractNativeEventFilter, public PointerPositions {
  public:
    // Watches the events of `window` from now until it goes.
    explicit X11PointerPositions(WId window);
    ~X11PointerPositions() override;
    X11PointerPositions(const X11PointerPositions&) = delete;
    X11PointerPositions& operator=(const X11PointerPositions&) = delete;

    std::optional<QPoint> Take(Kind kind, std::uint64_t timestamp, QPoint near) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    WId window_;
    int inputOpcode_ = -1; // XInput's major opcode; -1 without it
    PointerEventLog log_;
};

} // namespace tavrel::platform
