/*
 * Turns the chosen key codes into bindings and maps a key list's name to a key code, refusing a
 * name another list already shows.
 */
#include "triggers/hotkey_rules.h"

namespace tavrel::triggers {

std::vector<platform::Binding> HotkeyBindings(const HotkeyCodes& codes) {
    using platform::Command;
    // The chord's flag is set only for the toggle, which shares the standard key with the plain
    // capture.
    const platform::Binding all[] = {
        {Command::StandardCapture, {codes.standardKeyCode, false}},
        {Command::ToggleAuto, {codes.standardKeyCode, true}},
        {Command::RegionCapture, {codes.regionKeyCode, false}},
        {Command::ItemCapture, {codes.itemKeyCode, false}},
    };
    std::vector<platform::Binding> bindings;
    for (const platform::Binding& binding : all) {
        if (binding.chord.key != platform::kKeyCodeNone) {
            bindings.push_back(binding);
        }
    }
    return bindings;
}

void SelectHotkey(std::int32_t& keyCode, std::string_view keyName) {
    for (int n = 1; n <= platform::kFunctionKeys; ++n) {
        // Names are compared exactly, so a lower-case "f1" or a number past kFunctionKeys falls
        // through to the keypad rule.
        if (keyName == "F" + std::to_string(n)) {
            keyCode = platform::kKeyCodeF1 + n - 1;
            return;
        }
    }
    const char last = keyName.empty() ? '\0' : keyName.back();
    // Only the last character counts: "Numpad 7" gives kKeyCodeKeypad1 + 6, and an empty name
    // gives kKeyCodeKeypad1 - 1.
    const std::int32_t value = last >= '0' && last <= '9' ? last - '0' : 0;
    keyCode = platform::kKeyCodeKeypad1 - 1 + value;
}

bool AcceptHotkey(std::string_view chosen, std::string_view otherA, std::string_view otherB,
                  std::string& acceptedName, std::int32_t& keyCode) {
    // The comparison is exact, so names that differ only in case count as different keys.
    if (chosen == otherA || chosen == otherB) {
        return false;
    }
    SelectHotkey(keyCode, chosen);
    acceptedName = chosen;
    return true;
}

} // namespace tavrel::triggers
