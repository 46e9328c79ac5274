#pragma once

#include "platform/key_repeats.h"
#include "platform/x11/hotkey_keysyms.h"
#include "platform/x11/key_rules.h"
#include "platform/x11/xcb_handles.h"

#include <bitset>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>
#include <xcb/xcb.h>

namespace tavrel::platform::x11 {

// Watches every key of the display through XInput 2 raw events selected on
// the root window, on an xcb connection of its own. Raw events reach every
// client that asks, also while another client holds a keyboard grab, and
// asking for them takes no key from anybody: the application with the focus
// gets its keys as always. Num Lock comes from XKB state events, the keyboard
// mapping is read again whenever it changes.
class X11KeyObserver final {
  public:
    // Null when the display cannot be reached or lacks XInput 2.1 or XKB.
    static std::unique_ptr<X11KeyObserver> Connect(const std::string& name);
    ~X11KeyObserver() = default;
    X11KeyObserver(const X11KeyObserver&) = delete;
    X11KeyObserver& operator=(const X11KeyObserver&) = delete;

    // Becomes readable when events wait to be read.
    int fileDescriptor() const;
    // Reads every waiting event and reports the key events in their order;
    // the release of a held key's repeat is left out. report may run nested
    // event loops that read again. Returns false once the display connection
    // is lost: nothing will come any more.
    bool ReadEvents(const std::function<void(const KeyEvent&)>& report);

  private:
    X11KeyObserver() = default;
    struct Selection {
        xcb_void_cookie_t input;
        xcb_void_cookie_t xkb;
    };
    // Sends the event selection; selected() tells whether the display took it.
    Selection selectEvents();
    bool selected(Selection selection);
    void readKeyboardMapping();
    void readNumLockState();
    void readRepeatDelay();
    // The keysyms of one key, empty for a keycode the mapping lacks.
    std::span<const Keysym> rowOf(xcb_keycode_t keycode) const;
    bool isSoftwareDevice(std::uint16_t device);
    // The next event: read ahead before, or new from the connection.
    XcbPtr<xcb_generic_event_t> nextEvent();
    bool isKeyEvent(const xcb_generic_event_t& event) const;
    // Whether a release of this key at this server time is a repeat of the
    // key held down: its press follows at once. Reads ahead into pending_;
    // waits a moment for the press only where a repeat is possible at all.
    bool isRepeatRelease(xcb_keycode_t keycode, xcb_timestamp_t time);
    // The next key event already received, read from the connection without
    // waiting; null when none has arrived yet.
    const xcb_generic_event_t* keyEventReceived();
    // Waits up to the repeat gap for the next key event; null when none came.
    const xcb_generic_event_t* awaitKeyEvent();
    // Turns one event into a key event; false for events that are none.
    bool translate(const xcb_generic_event_t& event, KeyEvent& key);

    ConnectionPtr connection_;
    xcb_window_t root_ = XCB_NONE;
    std::uint8_t inputOpcode_ = 0;
    std::uint8_t xkbFirstEvent_ = 0;
    xcb_atom_t xtestDeviceAtom_ = XCB_NONE;

    xcb_keycode_t minKeycode_ = 0;
    std::uint8_t keysymsPerKeycode_ = 0;
    std::vector<Keysym> keysyms_;
    std::uint8_t numLockMask_ = 0;
    std::uint8_t lockedMods_ = 0;

    // Alt keys held down now, by keycode. Setting and clearing a bit twice
    // changes nothing: xdotool, for one, sends Alt's release twice.
    std::bitset<256> altDown_;
    // Whether a source device sends keys for programs (XTEST); forgotten
    // whenever devices come or go, since ids are used again.
    std::unordered_map<std::uint16_t, bool> softwareDevices_;
    // Events read ahead while looking for a repeat, handled before new ones.
    std::deque<XcbPtr<xcb_generic_event_t>> pending_;

    // Tells a held key's repeats from taps.
    KeyRepeats repeats_;
};

} // namespace tavrel::platform::x11
