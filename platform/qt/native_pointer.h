#pragma once

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QWindow>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace tavrel::platform {

// The pointer positions, in screen pixels, of the pointer events the X server
// sends to one window, looked up by the events' time. Needed where a position
// must be exact to the screen pixel: when the toolkit scales the interface it
// rounds event positions to its own, larger units.
class NativePointerPositions final : public QAbstractNativeEventFilter {
  public:
    // Watches the events of `window` from now until it goes.
    explicit NativePointerPositions(WId window);
    ~NativePointerPositions() override;
    NativePointerPositions(const NativePointerPositions&) = delete;
    NativePointerPositions& operator=(const NativePointerPositions&) = delete;

    // The position, in root coordinates, of the last event of that time;
    // none when no such event was seen.
    std::optional<QPoint> At(std::uint64_t timestamp) const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    void Remember(std::uint32_t time, QPoint root);

    WId window_;
    int inputOpcode_ = -1; // XInput's major opcode; -1 without it
    std::deque<std::pair<std::uint32_t, QPoint>> recent_;
};

} // namespace tavrel::platform
