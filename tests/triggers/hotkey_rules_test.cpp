#include "capture/option_lists.h"
#include "platform/x11/hotkey_keysyms.h"
#include "triggers/hotkey_rules.h"

#include <array>
#include <gtest/gtest.h>

namespace tavrel::triggers {
namespace {

constexpr std::uint32_t kUp = kKeyFlagUp;
constexpr std::uint32_t kAlt = kKeyFlagAltDown;
constexpr std::uint32_t kInjected = kKeyFlagInjected;
constexpr std::uint32_t kExtended = kKeyFlagExtended;

TEST(HotkeyDispatch, OnlyAnExactReleaseOfAChosenKeyStartsItsCommand) {
    const HotkeyCodes codes{123, 122, 121}; // F12, F11, F10
    struct Case {
        KeyHookEvent event;
        HotkeyAction expected;
        const char* what;
    };
    const Case cases[] = {
        {{123, kUp}, HotkeyAction::StandardCapture, "standard key released"},
        {{123, kUp | kAlt}, HotkeyAction::ToggleAutoCapture, "standard key released with Alt"},
        {{122, kUp}, HotkeyAction::StartRegionCapture, "region key released"},
        {{121, kUp}, HotkeyAction::StartItemCapture, "item key released"},
        {{122, kUp | kAlt}, HotkeyAction::None, "region key with Alt"},
        {{121, kUp | kAlt}, HotkeyAction::None, "item key with Alt"},
        {{123, 0}, HotkeyAction::None, "standard key pressed (or repeating)"},
        {{123, kAlt}, HotkeyAction::None, "standard key pressed with Alt"},
        {{123, kUp | kInjected}, HotkeyAction::None, "standard key sent by software"},
        {{123, kUp | kAlt | kInjected}, HotkeyAction::None, "Alt+standard key sent by software"},
        {{122, kUp | kInjected}, HotkeyAction::None, "region key sent by software"},
        {{123, kUp | kExtended}, HotkeyAction::None, "extended key"},
        {{120, kUp}, HotkeyAction::None, "a key no list holds"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchHotkey(codes, c.event), c.expected) << c.what;
    }
}

TEST(HotkeyDispatch, TheFirstMatchingRowWinsAndUnsetCodesMatchNoOtherKey) {
    EXPECT_EQ(MatchHotkey({123, 123, 123}, {123, kUp}), HotkeyAction::StandardCapture);
    EXPECT_EQ(MatchHotkey({121, 123, 123}, {123, kUp}), HotkeyAction::StartRegionCapture);
    // Before any key is chosen the codes are 0, the code every other key
    // has; such keys come flagged, so they still match nothing.
    EXPECT_EQ(MatchHotkey({}, {kKeyCodeNone, kUp | kExtended}), HotkeyAction::None);
}

TEST(SelectHotkey, EveryListEntryGivesItsKeyCode) {
    for (std::size_t i = 0; i < capture::kHotkeyNames.size(); ++i) {
        const std::int32_t expected =
            i < 12 ? 112 + static_cast<std::int32_t>(i) : 97 + static_cast<std::int32_t>(i - 12);
        std::int32_t code = -1;
        SelectHotkey(code, capture::kHotkeyNames[i]);
        EXPECT_EQ(code, expected) << capture::kHotkeyNames[i];
    }
}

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
        std::string acceptedName = "F12";
        std::int32_t code = 123;
        EXPECT_EQ(AcceptHotkey(c.chosen, c.otherA, c.otherB, acceptedName, code), c.accepted)
            << c.chosen;
        if (c.accepted) {
            std::int32_t expected = 0;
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

constexpr Keysym kKpEnd = 0xff9c;
constexpr Keysym kKp0 = 0xffb0;
constexpr Keysym kKpInsert = 0xff9e;
constexpr Keysym kF13 = 0xffca;
constexpr Keysym kSwitchVt1 = 0x1008fe01;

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
    EXPECT_EQ(KeysymOfKey({}, true), Keysym{0});
}

} // namespace
} // namespace tavrel::platform::x11
