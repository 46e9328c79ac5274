/*
 * Pastes from an X display's CLIPBOARD through a connection of its own and a hidden input-only
 * window. ReadClipboard asks the selection owner to convert into a property of that window, waits
 * for SelectionNotify, then reads and deletes the property. Where its type is INCR, the answer
 * comes in parts: each deletion asks for the next part, PropertyNotify events announce them, and
 * an empty part ends it. WaitForEvent bounds each wait, so a silent owner gives no result rather
 * than a hang.
 */
#include "tests/support/clipboard_reader.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <xcb/xcb.h>

namespace tavrel::test {
namespace {

using Clock = std::chrono::steady_clock;
// The limit is per wait, not per read: an incremental answer gets five seconds for each part.
constexpr auto kPatience = std::chrono::seconds(5);

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
// xcb replies and events are malloc'ed and left to the caller to free.
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Disconnects on every return path; xcb_connect hands back a connection in an error state rather
// than null, hence the has_error check after it.
struct Connection {
    xcb_connection_t* c;
    explicit Connection(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {}
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
};

xcb_atom_t Atom(xcb_connection_t* c, const std::string& name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    // A failed request gives a null reply, read as no atom.
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The next event of the given type, others dropped; none once the patience
// runs out.
Reply<xcb_generic_event_t> WaitForEvent(xcb_connection_t* c, std::uint8_t type) {
    const auto until = Clock::now() + kPatience;
    while (Clock::now() < until) {
        while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            // The high bit marks events sent with SendEvent, as the selection owner sends
            // SelectionNotify; masking it lets those match.
            if ((event->response_type & 0x7F) == type) {
                return event;
            }
        }
        if (xcb_connection_has_error(c) != 0) {
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return nullptr;
}

// Reads and deletes the property: its bytes and type.
std::optional<std::pair<std::string, xcb_atom_t>>
TakeProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    // Passing delete=1 removes the property once read; the length, in 32-bit units, is large
    // enough for the whole value.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1FFFFFFF),
        nullptr));
    if (!reply) {
        return std::nullopt;
    }
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    return std::pair(std::string(bytes, static_cast<std::size_t>(length)), reply->type);
}

} // namespace

std::optional<std::string> ReadClipboard(const std::string& display, const std::string& target) {
    const Connection connection(display);
    xcb_connection_t* c = connection.c;
    if (xcb_connection_has_error(c) != 0) {
        return std::nullopt;
    }
    // The first screen's root parents the hidden window.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // Property changes tell when the next increment of a large answer is there.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const xcb_atom_t clipboard = Atom(c, "CLIPBOARD");
    const xcb_atom_t wanted = Atom(c, target);
    const xcb_atom_t property = Atom(c, "TAVREL_TEST_PASTE");
    const xcb_atom_t incr = Atom(c, "INCR");
    xcb_convert_selection(c, window, clipboard, wanted, property, XCB_CURRENT_TIME);
    xcb_flush(c);

    std::optional<std::string> result;
    const Reply<xcb_generic_event_t> notified = WaitForEvent(c, XCB_SELECTION_NOTIFY);
    const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(notified.get());
    // A property of None means the owner refused the target.
    if (notify != nullptr && notify->property != XCB_ATOM_NONE) {
        auto first = TakeProperty(c, window, property);
        // Sends the deletion, which for INCR is the request for the first part.
        xcb_flush(c);
        if (first && first->second != incr) {
            result = std::move(first->first);
        } else if (first) {
            // Deleting the INCR property asked for the first increment; an
            // empty one ends the answer.
            std::string bytes;
            while (true) {
                const Reply<xcb_generic_event_t> event = WaitForEvent(c, XCB_PROPERTY_NOTIFY);
                const auto* change =
                    reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
                if (change == nullptr) {
                    break;
                }
                // Our own deletions also raise PropertyNotify, in the Delete state; only new
                // values carry a part.
                if (change->atom != property || change->state != XCB_PROPERTY_NEW_VALUE) {
                    continue;
                }
                auto part = TakeProperty(c, window, property);
                xcb_flush(c);
                if (!part) {
                    break;
                }
                if (part->first.empty()) {
                    result = std::move(bytes);
                    break;
                }
                bytes += part->first;
            }
        }
    }
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return result;
}

} // namespace tavrel::test
