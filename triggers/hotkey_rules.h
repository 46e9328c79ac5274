#pragma once

// What the three capture keys are, decided without any window or display: the
// key codes the key lists set, the chords they bind, and the rule that keeps
// the three keys apart.

#include "platform/key_codes.h"
#include "platform/key_source.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::triggers {

// The key codes of the three capture keys; kKeyCodeNone until a key is chosen.
struct HotkeyCodes {
    std::int32_t standardKeyCode = platform::kKeyCodeNone;
    std::int32_t regionKeyCode = platform::kKeyCodeNone;
    std::int32_t itemKeyCode = platform::kKeyCodeNone;
};

// The chords of the capture keys, in the order in which they are matched: the
// standard key, Alt with it (which switches the automatic capture), the
// region key and the item key. A key not chosen binds nothing.
std::vector<platform::Binding> HotkeyBindings(const HotkeyCodes& codes);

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
