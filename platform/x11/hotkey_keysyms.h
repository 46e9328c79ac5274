#pragma once

// Keysyms of the capture keys and how a key's keysym is read. No xcb here, so
// that the rules can be checked without a display.

#include "platform/key_codes.h"

#include <cstdint>
#include <span>

namespace tavrel::platform::x11 {

using Keysym = std::uint32_t;

inline constexpr Keysym kKeysymF1 = 0xffbe;  // F1 ... F12 are consecutive
inline constexpr Keysym kKeysymKp1 = 0xffb1; // KP_1 ... KP_9 are consecutive
inline constexpr Keysym kKeysymNumLock = 0xff7f;
inline constexpr Keysym kKeysymAltL = 0xffe9;
inline constexpr Keysym kKeysymAltR = 0xffea;
// AltGr on keyboards whose right Alt key chooses the third level (German,
// Portuguese, Spanish...). Such a keyboard has no right Alt at all, and users
// reach for AltGr as for Alt.
inline constexpr Keysym kKeysymIsoLevel3Shift = 0xfe03;

// Whether a key, by its first keysym, counts as Alt for the capture keys.
constexpr bool IsAltKeysym(Keysym keysym) {
    return keysym == kKeysymAltL || keysym == kKeysymAltR || keysym == kKeysymIsoLevel3Shift;
}

// The key code of a capture key's keysym; 0 for any other keysym.
constexpr std::int32_t KeyCodeForKeysym(Keysym keysym) {
    if (keysym >= kKeysymF1 && keysym < kKeysymF1 + kFunctionKeys) {
        return kKeyCodeF1 + static_cast<std::int32_t>(keysym - kKeysymF1);
    }
    if (keysym >= kKeysymKp1 && keysym < kKeysymKp1 + kKeypadDigits) {
        return kKeyCodeKeypad1 + static_cast<std::int32_t>(keysym - kKeysymKp1);
    }
    return kKeyCodeNone;
}

constexpr bool IsKeypadKeysym(Keysym keysym) {
    // The range Xlib calls keypad keys (KP_Space ... KP_Equal), plus the
    // vendor keypad keysyms.
    return (keysym >= 0xff80 && keysym <= 0xffbd) || (keysym >= 0x11000000 && keysym <= 0x1100ffff);
}

// The keysym a key gives, from its row of the keyboard mapping. Only Num Lock
// counts: with it on, a keypad key gives its second keysym (KP_1 rather than
// KP_End). Shift, Ctrl, Caps Lock and the group are left out, so that a
// capture key works whatever else is held or locked.
constexpr Keysym KeysymOfKey(std::span<const Keysym> row, bool numLock) {
    if (row.empty()) {
        return 0;
    }
    if (numLock && row.size() > 1 && IsKeypadKeysym(row[1])) {
        return row[1];
    }
    return row[0];
}

} // namespace tavrel::platform::x11
