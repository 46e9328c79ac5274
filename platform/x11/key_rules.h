#pragma once

// Which command a key of the X11 display gives. No xcb here, so that the rules
// can be checked without a display.

#include "platform/key_source.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tavrel::platform::x11 {

// One key going down or up, on whichever keyboard and in whichever
// application it happened.
struct KeyEvent {
    // A capture key's code (platform/key_codes.h), kKeyCodeNone for every
    // other key.
    std::int32_t keyCode = kKeyCodeNone;
    bool released = false;
    bool altHeld = false;      // either Alt key, or AltGr, was down at that moment
    bool fromSoftware = false; // the key was sent by a program, not typed
};

// The command of the first binding whose chord the event releases: its key
// let go on a keyboard with Alt held exactly as the chord says. A press, a
// key sent by software or any other key fires nothing.
std::optional<Command> CommandOf(std::span<const Binding> bindings, const KeyEvent& event);

// Whether a bound key went down on a keyboard: its release, a moment later,
// may fire a command.
bool IsBoundKeyDown(std::span<const Binding> bindings, const KeyEvent& event);

} // namespace tavrel::platform::x11
