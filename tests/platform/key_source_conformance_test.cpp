// The key source's contract (platform/key_source.h), held the same way on
// every desktop a test can start: chords typed as on a keyboard against the
// commands the source tells. Where the desktop gives no keys, or cannot type
// as a keyboard does, a case skips, saying which.
#include "platform/key_codes.h"
#include "platform/key_source.h"
#include "tests/support/command_names.h"
#include "tests/support/eventually.h"
#include "tests/support/test_desktop.h"
#include "triggers/hotkey_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <poll.h>
#include <string>
#include <vector>

namespace tavrel::test {
namespace {

using platform::Chord;
using platform::Command;

constexpr std::int32_t kF9 = platform::kKeyCodeF1 + 8;
constexpr std::int32_t kF10 = platform::kKeyCodeF1 + 9;
constexpr std::int32_t kF11 = platform::kKeyCodeF1 + 10;
constexpr std::int32_t kF12 = platform::kKeyCodeF1 + 11;

// The keys the program starts with: standard F12, region F11, item F10.
const triggers::HotkeyCodes kKeys{kF12, kF11, kF10};

std::string Describe(const Chord& chord) {
    return (chord.alt ? "Alt+" : "") + KeysymName(chord.key);
}

// One use of a chord, and the command it must fire, if any.
struct Use {
    Chord chord;
    std::optional<Command> fires;
};

} // namespace

namespace {

class KeySourceConformance : public ::testing::TestWithParam<DesktopKind> {
  protected:
    void SetUp() override {
        if (StartedBeforeInThisProcess(GetParam())) {
            GTEST_SKIP() << kOncePerProcess;
        }
        desktop_ = GetParam().start({{{0, 0, 640, 480}}});
        ASSERT_TRUE(desktop_);
        backend_ = desktop_->MakeBackend();
        ASSERT_TRUE(backend_.display);
        keys_ = backend_.display->abilities().keys;
        if (keys_ == platform::KeyAccess::None) {
            GTEST_SKIP() << "the desktop gives no program its keys";
        }
        if (!backend_.openKeys) {
            GTEST_SKIP() << "this desktop's backend opens no key source";
        }
        if (!desktop_->typesAsAKeyboard()) {
            GTEST_SKIP() << "this desktop cannot type as a keyboard does";
        }
        source_ = backend_.openKeys();
        ASSERT_TRUE(source_) << "the backend states keys but opens no key source";
    }

    void Type(const std::vector<Use>& uses) {
        for (const Use& use : uses) {
            ASSERT_TRUE(desktop_->TypeChord(use.chord)) << "cannot type " << Describe(use.chord);
        }
    }

    // Reads until as many commands have fired as the uses must fire, and
    // expects those, in order. The last use must fire: a command fired twice,
    // or by a use that must fire nothing, then shows before it. Each command
    // must be announced (mayFire) since the one before.
    void ExpectFired(const std::vector<Use>& uses) {
        std::vector<std::string> expected;
        for (const Use& use : uses) {
            if (use.fires) {
                expected.push_back(CommandName(*use.fires));
            }
        }
        ASSERT_TRUE(!uses.empty() && uses.back().fires) << "the last use must fire";
        std::vector<std::string> fired;
        bool announced = false;
        int unannounced = 0;
        const platform::KeyListener listener{[&] { announced = true; },
                                             [&](Command command) {
                                                 fired.push_back(CommandName(command));
                                                 unannounced += announced ? 0 : 1;
                                                 announced = false;
                                             }};
        desktop_->WaitFor([&] {
            pollfd readable{source_->fileDescriptor(), POLLIN, 0};
            if (::poll(&readable, 1, 0) > 0) {
                EXPECT_TRUE(source_->ReadEvents(listener)) << "the desktop was lost";
            }
            return fired.size() >= expected.size();
        });
        EXPECT_EQ(fired, expected);
        EXPECT_EQ(unannounced, 0) << "commands fired with no mayFire before them";
    }

    std::unique_ptr<TestDesktop> desktop_;
    platform::Backend backend_;
    platform::KeyAccess keys_ = platform::KeyAccess::None;
    std::unique_ptr<platform::KeySource> source_;
};

TEST_P(KeySourceConformance, EachBoundChordFiresItsCommandOncePerUse) {
    ASSERT_TRUE(source_->Bind(triggers::HotkeyBindings(kKeys)));
    const std::vector<Use> uses = {
        {{kF12, false}, Command::StandardCapture},
        {{kF12, true}, Command::ToggleAuto},
        {{kF11, false}, Command::RegionCapture},
        {{kF10, false}, Command::ItemCapture},
        {{kF11, true}, std::nullopt}, // Alt goes with the standard key only
        {{kF9, false}, std::nullopt},
        // Uses of one key follow each other no faster than a hand can: an
        // X server passes on a held key as release and press at once.
        {{kF12, false}, Command::StandardCapture},
        {{kF10, false}, Command::ItemCapture},
    };
    Type(uses);
    ExpectFired(uses);
}

TEST_P(KeySourceConformance, BindingAgainReplacesTheChordsBefore) {
    ASSERT_TRUE(source_->Bind(triggers::HotkeyBindings(kKeys)));
    // The standard key moves to F9, the item key is no longer chosen.
    ASSERT_TRUE(source_->Bind(triggers::HotkeyBindings({kF9, kF11, platform::kKeyCodeNone})));
    const std::vector<Use> uses = {
        {{kF12, false}, std::nullopt},      {{kF12, true}, std::nullopt},
        {{kF10, false}, std::nullopt},      {{kF11, false}, Command::RegionCapture},
        {{kF9, true}, Command::ToggleAuto}, {{kF9, false}, Command::StandardCapture},
    };
    Type(uses);
    ExpectFired(uses);
}

TEST_P(KeySourceConformance, TheDesktopHoldsNoChordOnceTheSourceIsGone) {
    const auto bindings = triggers::HotkeyBindings(kKeys);
    ASSERT_TRUE(source_->Bind(bindings));
    const std::vector<Use> uses = {{{kF11, false}, Command::RegionCapture}};
    Type(uses);
    ExpectFired(uses);
    // While the source lives, the desktop keeps the chords from the focused
    // window only where it binds them for the program; asked last, as asking
    // may release the chord.
    const Chord region{kF11, false};
    const auto heldWhileBound = desktop_->HoldsChord(region);
    if (!heldWhileBound) {
        GTEST_SKIP() << "the desktop cannot tell whether a chord is held";
    }
    EXPECT_EQ(*heldWhileBound, keys_ == platform::KeyAccess::BoundByDesktop);

    source_.reset();
    for (const platform::Binding& binding : bindings) {
        EXPECT_EQ(desktop_->HoldsChord(binding.chord), std::optional<bool>(false))
            << Describe(binding.chord) << " is still held";
    }
}

// X11 in Xephyr as well, whose keyboard is a real one.
INSTANTIATE_TEST_SUITE_P(Desktops, KeySourceConformance,
                         ::testing::Values(XvfbDesktop(), XephyrDesktop(), SwayDesktop(),
                                           PortalDesktop(), FakeDesktop()),
                         DesktopKindName());

} // namespace
} // namespace tavrel::test
