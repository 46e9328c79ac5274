#pragma once

// How the capture keys are written as sway bindings, and how a binding sway
// reports is read back. No connection needed.

#include "platform/key_source.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavrel::platform {

// sway's name of a key code ("F12", "KP_7"); empty for a code it has none for.
std::string SwayKeyName(std::int32_t keyCode);

// The key combination of a chord as bindsym takes it ("Mod1+F12"); empty for a
// key sway has no name for.
std::string SwayCombo(const Chord& chord);

// The command a binding runs: one that does nothing ("nop"), naming the
// program's tag and the command, for sway to report when the chord is used.
std::string SwayBindingCommand(std::string_view tag, Command command);

// The command of a binding sway reported, by the command the binding runs;
// none for another program's binding or anything else.
std::optional<Command> CommandOfSwayBinding(std::string_view bindingCommand, std::string_view tag);

} // namespace tavrel::platform
