// The key observer on a private Xvfb, fed with keys sent through XTEST (the
// only keyboard Xvfb has), so every event comes flagged as sent by software.
// Keys from a real keyboard are covered by the program test under Xephyr.
#include "platform/x11/hotkey_keysyms.h"
#include "platform/x11/x11_key_observer.h"
#include "platform/x11/x11_key_source.h"
#include "platform/x11/xcb_handles.h"
#include "tests/support/test_display.h"
#include "triggers/hotkey_rules.h"

#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <poll.h>
#include <vector>
#include <xcb/xtest.h>

namespace tavrel::platform::x11 {

bool operator==(const KeyEvent& a, const KeyEvent& b) {
    return a.keyCode == b.keyCode && a.released == b.released && a.altHeld == b.altHeld &&
           a.fromSoftware == b.fromSoftware;
}
void PrintTo(const KeyEvent& e, std::ostream* out) {
    *out << "{" << e.keyCode << (e.released ? " up" : " down") << (e.altHeld ? " alt" : "")
         << (e.fromSoftware ? " software" : "") << "}";
}

namespace {

constexpr Keysym kKpEnd = 0xff9c;
constexpr Keysym kCapsLock = 0xffe5;
constexpr Keysym kShiftL = 0xffe1;
constexpr Keysym kF12 = kKeysymF1 + 11;

// A keyboard made of XTEST requests on the test's own connection.
class FakeKeyboard {
  public:
    explicit FakeKeyboard(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)) {
        xcb_connection_t* c = connection_.get();
        const xcb_setup_t* setup = xcb_get_setup(c);
        first_ = setup->min_keycode;
        const auto count = static_cast<std::uint8_t>(setup->max_keycode - first_ + 1);
        auto mapping = WaitReply(xcb_get_keyboard_mapping_reply, c,
                                 xcb_get_keyboard_mapping(c, first_, count));
        if (mapping) {
            perKey_ = mapping->keysyms_per_keycode;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
            keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(mapping.get()));
        }
    }

    // The first key whose mapping holds the keysym in any column.
    xcb_keycode_t KeycodeOf(Keysym keysym) const {
        for (std::size_t i = 0; i < keysyms_.size(); ++i) {
            if (keysyms_[i] == keysym) {
                return static_cast<xcb_keycode_t>(first_ + i / perKey_);
            }
        }
        ADD_FAILURE() << "no key gives keysym " << std::hex << keysym;
        return 0;
    }
    Keysym FirstKeysymOf(xcb_keycode_t key) const {
        const std::size_t at = static_cast<std::size_t>(key - first_) * perKey_;
        return at < keysyms_.size() ? keysyms_[at] : 0;
    }
    void Press(Keysym keysym) { Send(XCB_KEY_PRESS, KeycodeOf(keysym)); }
    void Release(Keysym keysym) { Send(XCB_KEY_RELEASE, KeycodeOf(keysym)); }
    void PressKey(xcb_keycode_t key) { Send(XCB_KEY_PRESS, key); }
    void ReleaseKey(xcb_keycode_t key) { Send(XCB_KEY_RELEASE, key); }
    void Tap(Keysym keysym) {
        Press(keysym);
        Release(keysym);
    }
    void Sync() {
        xcb_connection_t* c = connection_.get();
        (void)WaitReply(xcb_get_input_focus_reply, c, xcb_get_input_focus(c));
    }

  private:
    void Send(std::uint8_t type, xcb_keycode_t key) {
        xcb_test_fake_input(connection_.get(), type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    ConnectionPtr connection_;
    xcb_keycode_t first_ = 0;
    std::size_t perKey_ = 1;
    std::vector<xcb_keysym_t> keysyms_;
};

// Reads from the observer until `count` key events came or the wait is over.
std::vector<KeyEvent> Collect(X11KeyObserver& observer, std::size_t count) {
    std::vector<KeyEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (events.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{observer.fileDescriptor(), POLLIN, 0};
        if (::poll(&pfd, 1, 100) > 0 &&
            !observer.ReadEvents([&](const KeyEvent& e) { events.push_back(e); })) {
            break;
        }
    }
    return events;
}

KeyEvent Down(std::int32_t code, bool alt = false) {
    return {code, false, alt, true};
}
KeyEvent Up(std::int32_t code, bool alt = false) {
    return {code, true, alt, true};
}

class KeyObserverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = test::TestDisplay::Start();
        ASSERT_TRUE(display_);
        observer_ = X11KeyObserver::Connect(display_->name());
        ASSERT_TRUE(observer_);
        keyboard_ = std::make_unique<FakeKeyboard>(display_->name());
    }
    // Sends the keys, then expects exactly these events in this order.
    void Expect(const std::vector<KeyEvent>& expected) {
        keyboard_->Sync();
        EXPECT_EQ(Collect(*observer_, expected.size()), expected);
    }

    std::unique_ptr<test::TestDisplay> display_;
    std::unique_ptr<X11KeyObserver> observer_;
    std::unique_ptr<FakeKeyboard> keyboard_;
};

TEST_F(KeyObserverTest, ReportsEveryKeyWithItsCodeAndSource) {
    keyboard_->Tap(kF12);
    keyboard_->Tap(kKeysymF1);
    keyboard_->Tap('a');
    Expect({Down(123), Up(123), Down(112), Up(112), Down(0), Up(0)});
}

TEST_F(KeyObserverTest, AReleaseThatAPressFollowsAtOnceIsARepeat) {
    // How nested and remote X servers pass on a held key: a release and a
    // press together, for every repeat.
    keyboard_->Press(kF12);
    keyboard_->Release(kF12);
    keyboard_->Press(kF12);
    keyboard_->Release(kF12);
    keyboard_->Press(kF12);
    Expect({Down(123), Down(123), Down(123)});
    keyboard_->Release(kF12);
    Expect({Up(123)});
}

TEST_F(KeyObserverTest, AltCountsWhileEitherAltKeyIsDown) {
    keyboard_->Press(kKeysymAltL);
    keyboard_->Tap(kF12);
    keyboard_->Press(kKeysymAltR);
    keyboard_->Release(kKeysymAltL);
    keyboard_->Tap(kF12);
    keyboard_->Release(kKeysymAltR);
    // A second release of a key that is up (xdotool sends them) must not
    // leave Alt counted either way.
    keyboard_->Release(kKeysymAltR);
    keyboard_->Tap(kF12);
    Expect({Down(0, true), Down(123, true), Up(123, true), Down(0, true), Up(0, true),
            Down(123, true), Up(123, true), Up(0), Up(0), Down(123), Up(123)});
}

TEST_F(KeyObserverTest, AltGrCountsAsAltOnKeyboardsWhoseRightAltIsAltGr) {
    // The right Alt key, found on the display's first keyboard layout (US);
    // a German layout makes the same key AltGr.
    const xcb_keycode_t rightAlt = keyboard_->KeycodeOf(kKeysymAltR);
    ASSERT_EQ(display_->Run({"setxkbmap", "-layout", "de"}), 0);
    keyboard_ = std::make_unique<FakeKeyboard>(display_->name());
    ASSERT_EQ(keyboard_->FirstKeysymOf(rightAlt), kKeysymIsoLevel3Shift);
    keyboard_->PressKey(rightAlt);
    keyboard_->Tap(kF12);
    keyboard_->ReleaseKey(rightAlt);
    keyboard_->Tap(kF12);
    Expect({Down(0, true), Down(123, true), Up(123, true), Up(0), Down(123), Up(123)});
}

TEST_F(KeyObserverTest, KeypadDigitsCountOnlyWithNumLockOn) {
    keyboard_->Tap(kKpEnd); // the keypad 1 key, Num Lock off
    keyboard_->Tap(kKeysymNumLock);
    keyboard_->Tap(kKpEnd);
    keyboard_->Press(kShiftL); // Shift changes nothing
    keyboard_->Tap(kKpEnd);
    keyboard_->Release(kShiftL);
    keyboard_->Tap(kKeysymNumLock);
    keyboard_->Tap(kKpEnd);
    Expect({Down(0), Up(0), Down(0), Up(0), Down(97), Up(97), Down(0), Down(97), Up(97), Up(0),
            Down(0), Up(0), Down(0), Up(0)});
}

TEST_F(KeyObserverTest, CapsLockAndShiftLeaveFunctionKeysAlone) {
    keyboard_->Tap(kCapsLock);
    keyboard_->Tap(kF12);
    keyboard_->Press(kShiftL);
    keyboard_->Tap(kF12);
    keyboard_->Release(kShiftL);
    Expect({Down(0), Up(0), Down(123), Up(123), Down(0), Down(123), Up(123), Up(0)});
}

TEST_F(KeyObserverTest, SaysSoWhenTheDisplayIsGone) {
    display_.reset();
    bool connected = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (connected && std::chrono::steady_clock::now() < deadline) {
        pollfd pfd{observer_->fileDescriptor(), POLLIN, 0};
        if (::poll(&pfd, 1, 100) > 0) {
            connected = observer_->ReadEvents([](const KeyEvent&) {});
        }
    }
    EXPECT_FALSE(connected);
}

TEST(KeyObserver, NoDisplayGivesNoObserver) {
    EXPECT_EQ(X11KeyObserver::Connect(":9999"), nullptr);
    EXPECT_EQ(X11KeySource::Connect(":9999"), nullptr);
}

// Keys a program sends are never the user asking for a capture, even while
// another key held down on a keyboard makes the display ready.
TEST_F(KeyObserverTest, TheKeySourceFiresNothingForKeysSentBySoftware) {
    const auto source = X11KeySource::Connect(display_->name());
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->Bind(triggers::HotkeyBindings({123, 122, 121})));
    keyboard_->Tap(kF12);
    keyboard_->Press(kKeysymAltL);
    keyboard_->Tap(kF12);
    keyboard_->Release(kKeysymAltL);
    keyboard_->Tap(kKeysymF1 + 10);
    keyboard_->Tap(kKeysymF1 + 9);
    keyboard_->Sync();
    // The display sends each event to both connections at once: once the
    // observer beside the source has them all, the source has them too.
    ASSERT_EQ(Collect(*observer_, 10).size(), 10U);
    int reported = 0;
    const KeyListener listener{[&] { ++reported; }, [&](Command) { ++reported; }};
    ASSERT_TRUE(source->ReadEvents(listener));
    EXPECT_EQ(reported, 0);
}

} // namespace
} // namespace tavrel::platform::x11
