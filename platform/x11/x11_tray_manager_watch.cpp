#include "platform/x11/x11_tray_manager_watch.h"
#include "platform/x11/xcb_handles.h"

#include <cstdint>
#include <string>
#include <xcb/xcb.h>

namespace tavrel::platform {
namespace x11 {
namespace {

xcb_atom_t InternAtom(xcb_connection_t* c, const std::string& name) {
    const auto reply =
        WaitReply(xcb_intern_atom_reply, c,
                  xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()));
    return reply ? reply->atom : XCB_NONE;
}

// Events on a connection of its own: the root window's structure events
// carry the manager's announcement, the manager window's its end.
class X11TrayManagerWatch final : public TrayManagerWatch {
  public:
    static std::unique_ptr<X11TrayManagerWatch> Connect(const std::string& name) {
        int screenNumber = 0;
        ConnectionPtr connection(xcb_connect(name.empty() ? nullptr : name.c_str(), &screenNumber));
        if (xcb_connection_has_error(connection.get()) != 0) {
            return nullptr;
        }
        xcb_connection_t* c = connection.get();
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
            xcb_screen_next(&screens);
        }
        if (screens.rem == 0) {
            return nullptr;
        }
        std::unique_ptr<X11TrayManagerWatch> watch(new X11TrayManagerWatch);
        watch->selection_ = InternAtom(c, "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber));
        watch->manager_ = InternAtom(c, "MANAGER");
        if (watch->selection_ == XCB_NONE || watch->manager_ == XCB_NONE) {
            return nullptr;
        }
        // Listening before asking for the owner, so that a manager starting
        // in between is heard of.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (!RequestSucceeded(c, xcb_change_window_attributes_checked(c, screens.data->root,
                                                                      XCB_CW_EVENT_MASK, &mask))) {
            return nullptr;
        }
        watch->connection_ = std::move(connection);
        watch->readOwner();
        return watch;
    }

    int fileDescriptor() const override { return xcb_get_file_descriptor(connection_.get()); }
    bool present() const override { return owner_ != XCB_NONE; }

    bool ReadEvents() override {
        xcb_connection_t* c = connection_.get();
        bool ownerChanged = false;
        while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(c)}) {
            switch (event->response_type & 0x7f) {
            case XCB_CLIENT_MESSAGE: {
                const auto* message =
                    reinterpret_cast<const xcb_client_message_event_t*>(event.get());
                // data32: time, selection, manager window.
                ownerChanged |= message->type == manager_ && message->format == 32 &&
                                message->data.data32[1] == selection_;
                break;
            }
            case XCB_DESTROY_NOTIFY:
                ownerChanged |=
                    reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window ==
                    owner_;
                break;
            default:
                // Errors included: a manager window gone before it could be
                // watched shows in the owner read next.
                break;
            }
        }
        if (ownerChanged) {
            readOwner();
        }
        return xcb_connection_has_error(c) == 0;
    }

  private:
    X11TrayManagerWatch() = default;

    // Reads the selection's owner and watches its window for its end. The
    // owner can change between the two, so it is read again until it holds.
    void readOwner() {
        xcb_connection_t* c = connection_.get();
        for (int attempt = 0; attempt < 3; ++attempt) {
            const auto reply =
                WaitReply(xcb_get_selection_owner_reply, c, xcb_get_selection_owner(c, selection_));
            const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
            if (owner == XCB_NONE || owner == owner_) {
                owner_ = owner;
                return;
            }
            const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            owner_ = RequestSucceeded(c, xcb_change_window_attributes_checked(
                                             c, owner, XCB_CW_EVENT_MASK, &mask))
                         ? owner
                         : XCB_NONE;
        }
    }

    ConnectionPtr connection_;
    xcb_atom_t selection_ = XCB_NONE;
    xcb_atom_t manager_ = XCB_NONE;
    xcb_window_t owner_ = XCB_NONE;
};

} // namespace
} // namespace x11

std::unique_ptr<TrayManagerWatch> WatchTrayManager(const std::string& name) {
    return x11::X11TrayManagerWatch::Connect(name);
}

} // namespace tavrel::platform
