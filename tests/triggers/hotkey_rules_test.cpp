/*
 * Checks the hotkey rules that need no display. HotkeyBindings turns the three chosen codes
 * (standard, region, item) into an ordered list of bindings. CommandOf walks that list to turn a
 * key event into a command, and IsBoundKeyDown does the same for presses. SelectHotkey and
 * AcceptHotkey turn key-list names into codes and refuse a key another list holds. The X11 half
 * checks how a keysym, picked from a key's mapping by Num Lock, becomes one of those codes.
 */
#include "capture/option_lists.h"
#include "platform/x11/hotkey_keysyms.h"
#include "platform/x11/key_rules.h"
#include "triggers/hotkey_rules.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace tavrel::triggers {
namespace {

using platform::Binding;
using platform::Command;
using platform::x11::CommandOf;
using platform::x11::IsBoundKeyDown;
using platform::x11::KeyEvent;

// The chords of F12, F11 and F10, as the key lists start.
const std::vector<Binding> kDefaultBindings = HotkeyBindings({123, 122, 121});

// Builds a release from a real keyboard; the fields are code, released, Alt held, sent by
// software.
KeyEvent Up(std::int32_t code, bool alt = false) {
    return {code, true, alt, false};
}

// Each binding pairs a command with a chord of code and Alt. Only the standard key gets a second
// chord with Alt, which toggles auto-capture. A code of 0 leaves its list out, as the item list
// does in the second check.
TEST(HotkeyBindings, EachChosenKeyBindsItsChordsInTheOrderTheyAreMatched) {
    EXPECT_EQ(kDefaultBindings, (std::vector<Binding>{{Command::StandardCapture, {123, false}},
                                                      {Command::ToggleAuto, {123, true}},
                                                      {Command::RegionCapture, {122, false}},
                                                      {Command::ItemCapture, {121, false}}}));
    // A list without a key binds nothing.
    EXPECT_EQ(HotkeyBindings({123, 97, 0}),
              (std::vector<Binding>{{Command::StandardCapture, {123, false}},
                                    {Command::ToggleAuto, {123, true}},
                                    {Command::RegionCapture, {97, false}}}));
    // An empty argument binds no chord at all.
    EXPECT_TRUE(HotkeyBindings({}).empty());
}

TEST(X11KeyRules, OnlyAReleaseOnAKeyboardOfABoundChordFiresItsCommand) {
    struct Case {
        KeyEvent event;
        std::optional<Command> expected;
        const char* what;
    };
    // Only the standard key is bound with Alt, so Alt on the region or item key matches nothing.
    // Presses, repeats and anything flagged as sent by software never fire.
    const Case cases[] = {
        {Up(123), Command::StandardCapture, "standard key released"},
        {Up(123, true), Command::ToggleAuto, "standard key released with Alt"},
        {Up(122), Command::RegionCapture, "region key released"},
        {Up(121), Command::ItemCapture, "item key released"},
        {Up(122, true), std::nullopt, "region key with Alt"},
        {Up(121, true), std::nullopt, "item key with Alt"},
        {{123, false, false, false}, std::nullopt, "standard key pressed (or repeating)"},
        {{123, false, true, false}, std::nullopt, "standard key pressed with Alt"},
        {{123, true, false, true}, std::nullopt, "standard key sent by software"},
        {{123, true, true, true}, std::nullopt, "Alt+standard key sent by software"},
        {{122, true, false, true}, std::nullopt, "region key sent by software"},
        {Up(platform::kKeyCodeNone), std::nullopt, "a key that is none of the capture keys"},
        {Up(120), std::nullopt, "a key no list holds"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandOf(kDefaultBindings, c.event), c.expected) << c.what;
    }
}

// Matching stops at the first binding in list order. With {121, 123, 123}, the region binding
// comes before the item binding on 123, so region wins.
TEST(X11KeyRules, TheFirstMatchingBindingWinsAndNoKeyMatchesAnUnchosenOne) {
    EXPECT_EQ(CommandOf(HotkeyBindings({123, 123, 123}), Up(123)), Command::StandardCapture);
    EXPECT_EQ(CommandOf(HotkeyBindings({121, 123, 123}), Up(123)), Command::RegionCapture);
    // Before any key is chosen the codes are 0, the code every other key has.
    EXPECT_EQ(CommandOf(HotkeyBindings({}), Up(platform::kKeyCodeNone)), std::nullopt);
    // Even a binding built by hand on kKeyCodeNone does not fire for an event with that code. This
    // keeps keys outside the lists, which all report that code, from matching a list nobody has
    // set.
    const Binding unchosen[] = {{Command::StandardCapture, {platform::kKeyCodeNone, false}}};
    EXPECT_EQ(CommandOf(unchosen, Up(platform::kKeyCodeNone)), std::nullopt);
}

// Presses arm a command that a later release may fire. Any keyboard press of a bound code counts,
// with or without Alt. Unbound keys, software keys and releases do not.
TEST(X11KeyRules, ABoundKeyGoingDownOnAKeyboardMayFireSoon) {
    const struct {
        const char* what;
        KeyEvent event;
        bool mayFire;
    } cases[] = {
        {"standard key down", {123, false, false, false}, true},
        {"standard key down with Alt", {123, false, true, false}, true},
        {"region key down", {122, false, false, false}, true},
        {"item key down", {121, false, false, false}, true},
        {"another key down", {120, false, false, false}, false},
        {"a key that is none of the keys", {platform::kKeyCodeNone, false, false, false}, false},
        {"standard key sent by software", {123, false, false, true}, false},
        {"standard key up", Up(123), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBoundKeyDown(kDefaultBindings, c.event), c.mayFire) << c.what;
    }
}

// By list position, the first twelve entries give 112 + i and the rest give 97 + (i - 12). So
// index 11 gives 123 and index 12 gives 97.
TEST(SelectHotkey, EveryListEntryGivesItsKeyCode) {
    for (std::size_t i = 0; i < capture::kHotkeyNames.size(); ++i) {
        const std::int32_t expected =
            i < 12 ? 112 + static_cast<std::int32_t>(i) : 97 + static_cast<std::int32_t>(i - 12);
        // Starts at -1 so a missing write shows.
        std::int32_t code = -1;
        SelectHotkey(code, capture::kHotkeyNames[i]);
        EXPECT_EQ(code, expected) << capture::kHotkeyNames[i];
    }
}

// AcceptHotkey takes the chosen name, the two other lists' names, and the accepted name and code
// to update. It returns whether the key was taken.
TEST(DistinctKeys, AKeyAnotherListHoldsIsRefusedAndChangesNothing) {
    struct Case {
        const char* chosen;
        const char* otherA;
        const char* otherB;
        bool accepted;
    };
    const Case cases[] = {
        {"F9", "F11", "F10", true},
        {"Numpad 4", "F11", "F10", true},
        {"F11", "F11", "F10", false},
        {"F10", "F11", "F10", false},
        // Names are compared exactly.
        {"f11", "F11", "F10", true},
        {"F1", "F11", "F10", true},
    };
    for (const Case& c : cases) {
        // Every case starts from F12 with code 123, so a refusal must leave both untouched.
        std::string acceptedName = "F12";
        std::int32_t code = 123;
        EXPECT_EQ(AcceptHotkey(c.chosen, c.otherA, c.otherB, acceptedName, code), c.accepted)
            << c.chosen;
        if (c.accepted) {
            std::int32_t expected = 0;
            // The code an accepted name should give is taken from SelectHotkey itself.
            SelectHotkey(expected, c.chosen);
            EXPECT_EQ(acceptedName, c.chosen);
            EXPECT_EQ(code, expected) << c.chosen;
        } else {
            EXPECT_EQ(acceptedName, "F12") << c.chosen;
            EXPECT_EQ(code, 123) << c.chosen;
        }
    }
}

} // namespace
} // namespace tavrel::triggers

namespace tavrel::platform::x11 {
namespace {

// Keysyms the header does not name, fed in below as keys that must give no code or as a key's
// other column.
constexpr Keysym kKpEnd = 0xff9c;
constexpr Keysym kKp0 = 0xffb0;
constexpr Keysym kKpInsert = 0xff9e;
constexpr Keysym kF13 = 0xffca;
constexpr Keysym kSwitchVt1 = 0x1008fe01;

// F1 to F12 give 112 to 123, and kKeysymKp1 to kKeysymKp1 + 8 give 97 to 105. F13, keypad 0,
// keypad End, a plain digit, Num Lock and Alt all give 0.
TEST(HotkeyKeysyms, FunctionKeysAndKeypadDigitsHaveTheirKeyCodes) {
    const std::pair<Keysym, std::int32_t> cases[] = {
        {kKeysymF1, 112},
        {kKeysymF1 + 11, 123},
        {kF13, 0},
        {kKeysymKp1, 97},
        {kKeysymKp1 + 8, 105},
        {kKp0, 0},
        {kKpEnd, 0},
        {'1', 0},
        {kKeysymNumLock, 0},
        {kKeysymAltL, 0},
    };
    for (const auto& [keysym, code] : cases) {
        EXPECT_EQ(KeyCodeForKeysym(keysym), code) << std::hex << keysym;
    }
}

// KeysymOfKey takes a key's mapping columns and whether Num Lock is on. Num Lock picks the keypad
// digit over keypad End. A function key gives its first column either way, even with a different
// fifth column. A plain digit keeps '1' with Num Lock on.
TEST(HotkeyKeysyms, OnlyNumLockChoosesAKeysOtherKeysym) {
    const std::array<Keysym, 2> keypad1 = {kKpEnd, kKeysymKp1};
    const std::array<Keysym, 2> keypad0 = {kKpInsert, kKp0};
    const std::array<Keysym, 5> f1 = {kKeysymF1, kKeysymF1, kKeysymF1, kKeysymF1, kSwitchVt1};
    const std::array<Keysym, 2> digit1 = {'1', '!'};
    EXPECT_EQ(KeysymOfKey(keypad1, false), kKpEnd);
    EXPECT_EQ(KeysymOfKey(keypad1, true), kKeysymKp1);
    EXPECT_EQ(KeysymOfKey(keypad0, true), kKp0);
    EXPECT_EQ(KeysymOfKey(f1, true), kKeysymF1);
    EXPECT_EQ(KeysymOfKey(f1, false), kKeysymF1);
    EXPECT_EQ(KeysymOfKey(digit1, true), Keysym{'1'});
    // A key with no mapping gives 0.
    EXPECT_EQ(KeysymOfKey({}, true), Keysym{0});
}

} // namespace
} // namespace tavrel::platform::x11
