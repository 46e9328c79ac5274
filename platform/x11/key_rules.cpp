/*
 * Turns X11 key events into commands by matching them against bindings. A command fires only on a
 * typed release, and only the first binding whose chord matches both the key and the Alt state
 * counts.
 */
#include "platform/x11/key_rules.h"

#include <algorithm>

namespace tavrel::platform::x11 {

std::optional<Command> CommandOf(std::span<const Binding> bindings, const KeyEvent& event) {
    if (!event.released || event.fromSoftware || event.keyCode == kKeyCodeNone) {
        return std::nullopt;
    }
    const Chord chord{event.keyCode, event.altHeld};
    const auto bound =
        std::ranges::find_if(bindings, [&](const Binding& b) { return b.chord == chord; });
    if (bound == bindings.end()) {
        return std::nullopt;
    }
    return bound->command;
}

bool IsBoundKeyDown(std::span<const Binding> bindings, const KeyEvent& event) {
    // The Alt state is not compared: any typed press of a bound key counts, with or without Alt.
    return !event.released && !event.fromSoftware && event.keyCode != kKeyCodeNone &&
           std::ranges::any_of(bindings,
                               [&](const Binding& b) { return b.chord.key == event.keyCode; });
}

} // namespace tavrel::platform::x11
