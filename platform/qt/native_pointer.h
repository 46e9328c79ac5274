#pragma once

#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QWindow>
#include <cstdint>
#include <deque>
#include <optional>

namespace tavrel::platform {

// The pointer positions, in screen pixels, of the pointer events the X server
// sends to one window, handed out in the order the toolkit delivers them.
// Needed where a position must be exact to the screen pixel: when the toolkit
// scales the interface it rounds event positions to its own, larger units.
//
// The toolkit reads a whole batch of events before it delivers the first, so
// the event seen last is not the one being delivered; and a fast hand or a
// 1000 Hz mouse sends several events within one millisecond, so neither does
// the time tell one event from the next. Each delivered event therefore takes
// the oldest unclaimed event of its kind and time.
class NativePointerPositions final : public QAbstractNativeEventFilter {
  public:
    enum class Kind { Press, Motion, Release };

    // Watches the events of `window` from now until it goes.
    explicit NativePointerPositions(WId window);
    ~NativePointerPositions() override;
    NativePointerPositions(const NativePointerPositions&) = delete;
    NativePointerPositions& operator=(const NativePointerPositions&) = delete;

    // The position, in root coordinates, of the event the toolkit delivers
    // now as one of that kind and time; none when no such event was seen
    // (one the toolkit made up itself).
    std::optional<QPoint> Take(Kind kind, std::uint64_t timestamp);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    struct Seen {
        Kind kind;
        std::uint32_t time;
        QPoint root;
    };
    void Remember(Kind kind, std::uint32_t time, QPoint root);

    WId window_;
    int inputOpcode_ = -1; // XInput's major opcode; -1 without it
    std::deque<Seen> recent_;
};

} // namespace tavrel::platform
