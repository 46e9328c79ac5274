#pragma once

// What the three capture keys do, decided without any window or display: the
// key codes, which event starts which command, and the rule that keeps the
// three keys apart.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel::triggers {

// Key codes as the configuration and the key lists have always numbered them.
inline constexpr std::int32_t kKeyCodeF1 = 112;     // F1 ... F12: 112 ... 123
inline constexpr std::int32_t kKeyCodeNumpad0 = 96; // keypad 1 ... 9: 97 ... 105
inline constexpr std::int32_t kKeyCodeNone = 0;     // a key that is none of these

// The flag bits of a key event, with the values they always had.
inline constexpr std::uint32_t kKeyFlagExtended = 1;  // a key outside the hotkey keys
inline constexpr std::uint32_t kKeyFlagInjected = 16; // sent by software
inline constexpr std::uint32_t kKeyFlagAltDown = 32;
inline constexpr std::uint32_t kKeyFlagUp = 128; // released

// One key event as the keyboard hook records it.
struct KeyHookEvent {
    std::int32_t vkCode = kKeyCodeNone;
    std::uint32_t flags = 0;
};

// The key codes of the three capture keys; 0 until a key is chosen.
struct HotkeyCodes {
    std::int32_t standardKeyCode = 0;
    std::int32_t regionKeyCode = 0;
    std::int32_t itemKeyCode = 0;
};

enum class HotkeyAction {
    None,
    StandardCapture,
    ToggleAutoCapture,
    StartRegionCapture,
    StartItemCapture,
};

// The command one key event starts. Only a plain release counts: the flags
// must equal "up" (or "up" with Alt for the standard key) exactly, so a press,
// a repeat, a key sent by software or any other key starts nothing.
HotkeyAction MatchHotkey(const HotkeyCodes& codes, const KeyHookEvent& event);

// Sets keyCode from a key list's name: "F1" ... "F12" give 112 ... 123, every
// other name 96 plus the value of its last character ("Numpad 1" ... "Numpad
// 9" give 97 ... 105; a last character that is no digit counts as 0).
void SelectHotkey(std::int32_t& keyCode, std::string_view keyName);

// The rule run on every change of a key list. chosen is the list's new name,
// otherA and otherB the names the other two lists show. A name that differs
// from both is accepted: it becomes acceptedName and sets keyCode. Otherwise
// nothing changes and the caller puts acceptedName back into the list.
// Returns whether the name was accepted.
bool AcceptHotkey(std::string_view chosen, std::string_view otherA, std::string_view otherB,
                  std::string& acceptedName, std::int32_t& keyCode);

} // namespace tavrel::triggers
