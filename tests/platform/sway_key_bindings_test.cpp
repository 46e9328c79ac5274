// The bindings the program asks sway for, and how a binding sway reports is
// read back, without sway.
#include "platform/wayland/sway_key_bindings.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace tavrel::platform {
namespace {

// Both the builder and the reader get this tag, and a binding counts as the program's only where
// it carries this exact tag.
constexpr const char* kTag = "tavrel-screenshot-42";

TEST(SwayKeyBindings, EachCommandsBindingIsReadBackAsThatCommand) {
    for (const Command command : {Command::StandardCapture, Command::ToggleAuto,
                                  Command::RegionCapture, Command::ItemCapture}) {
        const std::string bound = SwayBindingCommand(kTag, command);
        // The round trip must hold for each of the four commands, whatever text the builder
        // chooses to write.
        EXPECT_EQ(CommandOfSwayBinding(bound, kTag), command) << bound;
    }
}

TEST(SwayKeyBindings, ABindingNamesItsCommandAndOnlyThisProgramsCount) {
    struct Case {
        const char* reported; // the command of the binding sway reports
        std::optional<Command> expected;
    };
    // As the cases show, a binding of this program is nop, the tag and exactly one known command
    // word; a missing, unknown or extra word, or another tag, gives no command.
    const Case cases[] = {
        {"nop tavrel-screenshot-42 standard", Command::StandardCapture},
        {"nop tavrel-screenshot-42 toggle-auto", Command::ToggleAuto},
        {"nop tavrel-screenshot-42 region", Command::RegionCapture},
        {"nop tavrel-screenshot-42 item", Command::ItemCapture},
        {"nop tavrel-screenshot-7 standard", std::nullopt}, // another start of the program
        {"nop tavrel-screenshot-42", std::nullopt},
        {"nop tavrel-screenshot-42 capture", std::nullopt},
        {"nop tavrel-screenshot-42 standard 1", std::nullopt},
        {"nop tavrel-screenshot-42 123 0", std::nullopt}, // the key codes of older starts
        {"exec grim", std::nullopt},                      // the user's own binding
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandOfSwayBinding(c.reported, kTag), c.expected) << c.reported;
    }
}

TEST(SwayKeyBindings, ChordsAreNamedAsSwayNamesTheKeys) {
    const struct {
        Chord chord;
        const char* combo;
    } cases[] = {
        {{112, false}, "F1"},  {{123, false}, "F12"},       {{123, true}, "Mod1+F12"},
        {{97, false}, "KP_1"}, {{105, false}, "KP_9"},      {{105, true}, "Mod1+KP_9"},
        {{96, false}, ""},     {{124, false}, ""},          {{kKeyCodeNone, true}, ""},
        {{111, false}, ""},    {{kKeyCodeNone, false}, ""},
    };
    // Key codes 112 to 123 name F1 to F12 and 97 to 105 name KP_1 to KP_9, with Alt adding Mod1+;
    // codes just outside those ranges, 111 between them, and kKeyCodeNone give an empty combo,
    // with Alt or without.
    for (const auto& c : cases) {
        EXPECT_EQ(SwayCombo(c.chord), c.combo) << c.chord.key << (c.chord.alt ? "+alt" : "");
    }
}

} // namespace
} // namespace tavrel::platform
