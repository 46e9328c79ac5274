#pragma once

// The codes of the capture keys, as the configuration and the key lists have
// always numbered them. Every part that names a capture key by number (the
// key lists, the X11 keysyms, sway's key names) takes them from here.

#include <cstdint>

namespace tavrel::platform {

inline constexpr std::int32_t kKeyCodeNone = 0; // a key that is none of the capture keys
inline constexpr std::int32_t kKeyCodeF1 = 112; // F1 ... F12: 112 ... 123
inline constexpr int kFunctionKeys = 12;
// The keypad digits 1 ... 9: 97 ... 105, read as digits only while Num Lock
// is on. The list names them "Numpad 1" ... "Numpad 9".
inline constexpr std::int32_t kKeyCodeKeypad1 = 97;
inline constexpr int kKeypadDigits = 9;

// The number of a function key (1 ... 12), 0 for any other code.
constexpr int FunctionKeyOf(std::int32_t keyCode) {
    return keyCode >= kKeyCodeF1 && keyCode < kKeyCodeF1 + kFunctionKeys
               ? static_cast<int>(keyCode - kKeyCodeF1) + 1
               : 0;
}

// The digit of a keypad key (1 ... 9), 0 for any other code.
constexpr int KeypadDigitOf(std::int32_t keyCode) {
    return keyCode >= kKeyCodeKeypad1 && keyCode < kKeyCodeKeypad1 + kKeypadDigits
               ? static_cast<int>(keyCode - kKeyCodeKeypad1) + 1
               : 0;
}

} // namespace tavrel::platform
