/*
 * Translates between capture commands and sway bindings. Each binding runs a "nop" carrying the
 * program's tag and a command name from one table, and CommandOfSwayBinding maps such a string
 * back through that same table.
 */
#include "platform/wayland/sway_key_bindings.h"

#include <array>
#include <sstream>
#include <utility>

namespace tavrel::platform {
namespace {

constexpr std::array<std::pair<Command, std::string_view>, 4> kCommandNames = {{
    {Command::StandardCapture, "standard"},
    {Command::ToggleAuto, "toggle-auto"},
    {Command::RegionCapture, "region"},
    {Command::ItemCapture, "item"},
}};

} // namespace

std::string SwayKeyName(std::int32_t keyCode) {
    // A result of 0 means no match. Function keys are tried before keypad digits.
    if (const int n = FunctionKeyOf(keyCode); n != 0) {
        return "F" + std::to_string(n);
    }
    if (const int digit = KeypadDigitOf(keyCode); digit != 0) {
        // The keypad's digit keysyms exist only while Num Lock is on, as the
        // keys count on X11.
        return "KP_" + std::to_string(digit);
    }
    return {};
}

std::string SwayCombo(const Chord& chord) {
    const std::string name = SwayKeyName(chord.key);
    if (name.empty()) {
        return {};
    }
    // An Alt chord on F12 gives "Mod1+F12"; without Alt, just "F12".
    return (chord.alt ? "Mod1+" : "") + name;
}

// With tag "t", ToggleAuto gives "nop t toggle-auto". A command missing from the table gives an
// empty string.
std::string SwayBindingCommand(std::string_view tag, Command command) {
    for (const auto& [known, name] : kCommandNames) {
        if (known == command) {
            return "nop " + std::string(tag) + " " + std::string(name);
        }
    }
    return {};
}

std::optional<Command> CommandOfSwayBinding(std::string_view bindingCommand, std::string_view tag) {
    std::istringstream words{std::string(bindingCommand)};
    std::string nop;
    std::string boundTag;
    std::string name;
    std::string rest;
    // Exactly three words are accepted: "nop t region x" fails on the extra word, and "nop t"
    // fails for lack of a name.
    if (!(words >> nop >> boundTag >> name) || (words >> rest) || nop != "nop" || boundTag != tag) {
        return std::nullopt;
    }
    for (const auto& [command, known] : kCommandNames) {
        if (known == name) {
            return command;
        }
    }
    return std::nullopt;
}

} // namespace tavrel::platform
