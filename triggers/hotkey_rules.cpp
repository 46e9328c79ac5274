#include "triggers/hotkey_rules.h"

namespace tavrel::triggers {

HotkeyAction MatchHotkey(const HotkeyCodes& codes, const KeyHookEvent& event) {
    constexpr std::uint32_t kUpWithAlt = kKeyFlagUp | kKeyFlagAltDown;
    if (event.vkCode == codes.standardKeyCode && event.flags == kKeyFlagUp) {
        return HotkeyAction::StandardCapture;
    }
    if (event.vkCode == codes.standardKeyCode && event.flags == kUpWithAlt) {
        return HotkeyAction::ToggleAutoCapture;
    }
    if (event.vkCode == codes.regionKeyCode && event.flags == kKeyFlagUp) {
        return HotkeyAction::StartRegionCapture;
    }
    if (event.vkCode == codes.itemKeyCode && event.flags == kKeyFlagUp) {
        return HotkeyAction::StartItemCapture;
    }
    return HotkeyAction::None;
}

void SelectHotkey(std::int32_t& keyCode, std::string_view keyName) {
    for (std::int32_t n = 1; n <= 12; ++n) {
        if (keyName == "F" + std::to_string(n)) {
            keyCode = kKeyCodeF1 + n - 1;
            return;
        }
    }
    const char last = keyName.empty() ? '\0' : keyName.back();
    const std::int32_t value = last >= '0' && last <= '9' ? last - '0' : 0;
    keyCode = kKeyCodeNumpad0 + value;
}

bool AcceptHotkey(std::string_view chosen, std::string_view otherA, std::string_view otherB,
                  std::string& acceptedName, std::int32_t& keyCode) {
    if (chosen == otherA || chosen == otherB) {
        return false;
    }
    SelectHotkey(keyCode, chosen);
    acceptedName = chosen;
    return true;
}

} // namespace tavrel::triggers
