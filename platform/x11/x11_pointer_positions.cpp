/*
 * Records the root-window pointer positions that the X server attaches to the button and motion
 * events of one window, as the toolkit's X connection receives them, so that Take can later find
 * the position that belongs to an event by its kind and timestamp. The constructor looks up
 * XInput's opcode and installs the object as a native event filter. nativeEventFilter feeds both
 * core and XInput 2 events into the log, and the destructor removes the filter again.
 */
#include "platform/x11/x11_pointer_positions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cmath>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace tavrel::platform {
namespace {

// XInput 2 coordinates are 16.16 fixed point, so dividing by 65536 and rounding gives whole
// pixels: 0x00648000 is 100.5 and becomes 101, because lround rounds halves away from zero.
int FixedToInt(xcb_input_fp1616_t value) {
    return static_cast<int>(std::lround(value / 65536.0));
}

// Buttons 4 to 7 turn the wheel: the toolkit makes no mouse events of them.
bool IsMouseButton(std::uint32_t button) {
    return button < 4 || button > 7;
}

} // namespace

X11PointerPositions::X11PointerPositions(WId window) : window_(window) {
    // Without a QGuiApplication or its X11 connection, inputOpcode_ stays -1, which the 8-bit
    // extension field of an event can never equal, so only core events are recorded.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 != nullptr && x11->connection() != nullptr) {
        const xcb_query_extension_reply_t* input =
            xcb_get_extension_data(x11->connection(), &xcb_input_id);
        if (input != nullptr && input->present != 0) {
            inputOpcode_ = input->major_opcode;
        }
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11PointerPositions::~X11PointerPositions() {
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::optional<QPoint> X11PointerPositions::Take(Kind kind, std::uint64_t timestamp, QPoint near) {
    // X server times are 32-bit values, and the cast keeps the low 32 bits so the timestamp
    // matches the time stored by Remember.
    const auto root =
        log_.Take(kind, static_cast<std::uint32_t>(timestamp), Point{near.x(), near.y()});
    if (!root) {
        return std::nullopt;
    }
    return QPoint(root->x, root->y);
}

bool X11PointerPositions::nativeEventFilter(const QByteArray& eventType, void* message,
                                            qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent with SendEvent, and masking it lets those be handled like any
    // other.
    const std::uint8_t type = event->response_type & 0x7f;
    switch (type) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY: {
        // The three core events share this layout.
        const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(event);
        const auto kind = type == XCB_MOTION_NOTIFY  ? Kind::Motion
                          : type == XCB_BUTTON_PRESS ? Kind::Press
                                                     : Kind::Release;
        // Only events whose event window is this window count, and wheel buttons are skipped, so
        // the log holds no press or release the toolkit turns into no mouse event.
        if (button->event == window_ && (kind == Kind::Motion || IsMouseButton(button->detail))) {
            log_.Remember(kind, button->time, Point{button->root_x, button->root_y});
        }
        break;
    }
    case XCB_GE_GENERIC: {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        // Generic events carry the opcode of their extension, so those of other extensions, and
        // XInput events other than press, release and motion, are left alone.
        if (generic->extension != inputOpcode_ ||
            (generic->event_type != XCB_INPUT_BUTTON_PRESS &&
             generic->event_type != XCB_INPUT_BUTTON_RELEASE &&
             generic->event_type != XCB_INPUT_MOTION)) {
            break;
        }
        // Press, release and motion share this layout.
        const auto* device = reinterpret_cast<const xcb_input_button_press_event_t*>(event);
        const auto kind = generic->event_type == XCB_INPUT_MOTION         ? Kind::Motion
                          : generic->event_type == XCB_INPUT_BUTTON_PRESS ? Kind::Press
                                                                          : Kind::Release;
        if (device->event == window_ && (kind == Kind::Motion || IsMouseButton(device->detail))) {
            log_.Remember(kind, device->time,
                          Point{FixedToInt(device->root_x), FixedToInt(device->root_y)});
        }
        break;
    }
    default:
        break;
    }
    return false; // only watching: the toolkit handles every event as always
}

} // namespace tavrel::platform
