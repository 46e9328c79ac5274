// The capture keys on a real headless sway: the source binds the chords, keys
// typed on a virtual keyboard (wtype) fire them, and sway's report of each
// binding comes back as the command it names, once per use.
#include "platform/wayland/sway_key_source.h"
#include "tests/support/command_names.h"
#include "tests/support/eventually.h"
#include "tests/support/headless_sway.h"
#include "triggers/hotkey_rules.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <string>
#include <vector>

namespace tavrel::test {
namespace {

using platform::Command;

class SwayKeySourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sway_ = HeadlessSway::Start();
        ASSERT_TRUE(sway_);
        source_ = platform::SwayKeySource::Connect(sway_->swaySocket());
        ASSERT_TRUE(source_);
    }
    void Type(const std::vector<std::string>& keys) {
        std::vector<std::string> argv = {"wtype"};
        argv.insert(argv.end(), keys.begin(), keys.end());
        ASSERT_EQ(sway_->Run(argv), 0);
    }
    // Reads until `count` commands have fired; everything reported on the
    // way, "ready" for a command that may fire soon.
    std::vector<std::string> Collect(std::size_t count) {
        std::vector<std::string> reported;
        std::size_t fired = 0;
        const platform::KeyListener listener{[&] { reported.emplace_back("ready"); },
                                             [&](Command command) {
                                                 reported.push_back(CommandName(command));
                                                 ++fired;
                                             }};
        Eventually([&] {
            pollfd readable{source_->fileDescriptor(), POLLIN, 0};
            if (::poll(&readable, 1, 0) > 0) {
                EXPECT_TRUE(source_->ReadEvents(listener));
            }
            return fired >= count;
        });
        return reported;
    }
    // Whether sway holds a binding of this combination: removing it
    // succeeds.
    bool Bound(const std::string& combo) {
        const auto reply = sway_->Message(platform::SwayIpc::Type::Command, "unbindsym " + combo);
        return reply && (*reply)[0].value("success", false);
    }

    std::unique_ptr<HeadlessSway> sway_;
    std::unique_ptr<platform::SwayKeySource> source_;
};

TEST_F(SwayKeySourceTest, EachBoundChordFiresItsCommandOncePerUse) {
    ASSERT_TRUE(source_->Bind(triggers::HotkeyBindings({123, 122, 121})));
    const struct {
        std::vector<std::string> typed;
        const char* command;
    } cases[] = {
        {{"-k", "F12"}, "standard"},
        {{"-M", "alt", "-k", "F12", "-m", "alt"}, "toggle-auto"},
        {{"-k", "F11"}, "region"},
        {{"-k", "F10"}, "item"},
        {{"-M", "alt", "-k", "F11", "-m", "alt"}, nullptr}, // no chord: the focused program's
        {{"-k", "F9"}, nullptr},
        {{"-k", "F12"}, "standard"},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        Type(c.typed);
        if (c.command != nullptr) {
            expected.insert(expected.end(), {"ready", c.command});
        }
    }
    // One report per use, in order: nothing in between stands for a key
    // going up or down.
    EXPECT_EQ(Collect(5), expected);
}

TEST_F(SwayKeySourceTest, NewChordsReplaceTheOldOnesAndGoWithTheSource) {
    ASSERT_TRUE(source_->Bind(triggers::HotkeyBindings({123, 122, 121})));
    ASSERT_TRUE(source_->Bind(triggers::HotkeyBindings({120, 122, 0})));
    Type({"-k", "F12"}); // no longer the standard key
    Type({"-k", "F11"});
    Type({"-k", "F9"});
    EXPECT_EQ(Collect(2), (std::vector<std::string>{"ready", "region", "ready", "standard"}));

    source_.reset();
    for (const char* combo : {"F9", "Mod1+F9", "F11", "F12", "Mod1+F12", "F10"}) {
        EXPECT_FALSE(Bound(combo)) << combo << " is still bound";
    }
}

} // namespace
} // namespace tavrel::test
