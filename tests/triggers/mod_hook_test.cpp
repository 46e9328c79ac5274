// The keyboard hook over a key source of the test's own: a pipe wakes the
// event loop as the display connection would.
#include "triggers/mod_hook.h"

#include <QCoreApplication>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace tavrel::triggers {
namespace {

using platform::KeyEvent;

// What the test feeds in, and what it sees of the key source.
struct Feed {
    Feed() {
        if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
        }
    }
    ~Feed() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    void Send(std::initializer_list<KeyEvent> keys) {
        events.insert(events.end(), keys);
        Wake();
    }
    void Wake() { (void)!::write(fds[1], "k", 1); }

    int fds[2] = {-1, -1};
    std::deque<KeyEvent> events;
    std::vector<std::vector<platform::WatchedKey>> watched; // every list the hook told
    bool lost = false; // the display went away: readable for ever
    bool open = false; // a source exists
};

class FakeKeySource final : public platform::KeyObserver {
  public:
    explicit FakeKeySource(Feed& feed) : feed_(feed) { feed_.open = true; }
    ~FakeKeySource() override { feed_.open = false; }
    int fileDescriptor() const override { return feed_.fds[0]; }
    bool ReadEvents(const std::function<void(const KeyEvent&)>& report) override {
        if (feed_.lost) {
            return false; // the descriptor stays readable
        }
        char drain[64];
        while (::read(feed_.fds[0], drain, sizeof drain) > 0) {
        }
        while (!feed_.events.empty()) {
            const KeyEvent key = feed_.events.front();
            feed_.events.pop_front();
            report(key);
        }
        return true;
    }
    bool Watch(const std::vector<platform::WatchedKey>& keys) override {
        feed_.watched.push_back(keys);
        return true;
    }

  private:
    Feed& feed_;
};

bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

KeyEvent Release(std::int32_t code, bool alt = false, bool software = false) {
    return {code, true, alt, software};
}
KeyEvent Press(std::int32_t code) {
    return {code, false, false, false};
}

class HookTest : public ::testing::Test {
  protected:
    modHook::Commands Recording() {
        return {[this] { ran_.push_back("standard"); }, [this] { ran_.push_back("toggle"); },
                [this] { ran_.push_back("region"); }, [this] { ran_.push_back("item"); }};
    }
    modHook::Connect Source() {
        return [this] { return std::make_unique<FakeKeySource>(feed_); };
    }
    // Processes events until the source has handed out everything fed.
    bool Drain() {
        return WaitFor([this] { return feed_.events.empty(); });
    }

    Feed feed_;
    std::vector<std::string> ran_;
};

TEST_F(HookTest, ReleasesOfTheChosenKeysRunTheirCommands) {
    modHook hook(Recording(), Source());
    hook.keyCodes() = {123, 122, 121};
    hook.InstallHook();
    ASSERT_TRUE(hook.IsHookInstalled());

    feed_.Send({Press(123), Release(123), Release(123, true), Release(122), Release(121),
                Release(122, true), Release(123, false, true), Release(120)});
    ASSERT_TRUE(Drain());
    EXPECT_EQ(ran_, (std::vector<std::string>{"standard", "toggle", "region", "item"}));
}

TEST_F(HookTest, RecordsEachEventWithItsFlags) {
    modHook hook(Recording(), Source());
    hook.InstallHook();
    const struct {
        KeyEvent event;
        std::uint32_t flags;
    } cases[] = {
        {Press(123), 0},
        {Release(123), kKeyFlagUp},
        {Release(123, true), kKeyFlagUp | kKeyFlagAltDown},
        {Release(123, true, true), kKeyFlagUp | kKeyFlagAltDown | kKeyFlagInjected},
        {Release(kKeyCodeNone), kKeyFlagUp | kKeyFlagExtended},
    };
    for (const auto& c : cases) {
        feed_.Send({c.event});
        ASSERT_TRUE(Drain());
        EXPECT_EQ(hook.lastKeyEvent().vkCode, c.event.keyCode);
        EXPECT_EQ(hook.lastKeyEvent().flags, c.flags) << c.event.keyCode;
    }
    // Before any key is chosen, the codes are 0: other keys still start nothing.
    EXPECT_TRUE(ran_.empty());
}

TEST_F(HookTest, ACaptureKeyGoingDownOnAKeyboardTellsThePressWatcher) {
    modHook hook(Recording(), Source());
    hook.keyCodes() = {123, 122, 121};
    int watched = 0;
    hook.setPressWatcher([&] { ++watched; });
    hook.InstallHook();
    const struct {
        const char* what;
        KeyEvent event;
        int watched;
    } cases[] = {
        {"standard key down", Press(123), 1},
        {"region key down", Press(122), 1},
        {"item key down", Press(121), 1},
        {"another key down", Press(120), 0},
        {"a key that is none of the keys", Press(kKeyCodeNone), 0},
        {"standard key sent by software", {123, false, false, true}, 0},
        {"standard key up", Release(123), 0},
    };
    for (const auto& c : cases) {
        watched = 0;
        feed_.Send({c.event});
        ASSERT_TRUE(Drain());
        EXPECT_EQ(watched, c.watched) << c.what;
    }
}

// Desktops that pass on only the keys they were told of (sway) learn the
// keys when the hook starts and again after every change.
TEST_F(HookTest, TellsTheKeySourceItsKeysAtStartAndAfterEachChange) {
    using platform::WatchedKey;
    modHook hook(Recording(), Source());
    hook.keyCodes() = {123, 122, 121};
    hook.InstallHook();
    ASSERT_EQ(feed_.watched.size(), 1U);
    EXPECT_EQ(feed_.watched.back(),
              (std::vector<WatchedKey>{{123, false}, {123, true}, {122, false}, {121, false}}));

    hook.keyCodes().regionKeyCode = 97;
    hook.keyCodes().itemKeyCode = 0; // a list without a key
    hook.KeysChanged();
    ASSERT_EQ(feed_.watched.size(), 2U);
    EXPECT_EQ(feed_.watched.back(),
              (std::vector<WatchedKey>{{123, false}, {123, true}, {97, false}}));

    hook.RemoveHook();
    hook.KeysChanged(); // no source to tell
    EXPECT_EQ(feed_.watched.size(), 2U);
}

TEST_F(HookTest, WithoutAKeySourceNothingIsInstalled) {
    modHook hook(Recording(), [] { return std::unique_ptr<platform::KeyObserver>(); });
    hook.InstallHook();
    EXPECT_FALSE(hook.IsHookInstalled());
    hook.RemoveHook();
    EXPECT_FALSE(hook.IsHookInstalled());
}

TEST_F(HookTest, AfterRemovingTheHookNoKeyRunsACommand) {
    modHook hook(Recording(), Source());
    hook.keyCodes() = {123, 122, 121};
    hook.InstallHook();
    feed_.Send({Release(123)});
    hook.RemoveHook();
    EXPECT_FALSE(hook.IsHookInstalled());
    EXPECT_FALSE(feed_.open);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran_.empty());
}

TEST_F(HookTest, ACommandMayRemoveTheHookWhileKeysWait) {
    modHook* self = nullptr;
    modHook::Commands commands = Recording();
    commands.standardCapture = [&] {
        ran_.push_back("standard");
        self->RemoveHook();
    };
    modHook hook(commands, Source());
    self = &hook;
    hook.keyCodes() = {123, 122, 121};
    hook.InstallHook();
    feed_.Send({Release(123), Release(122)});
    ASSERT_TRUE(Drain());
    EXPECT_EQ(ran_, std::vector<std::string>{"standard"});
    EXPECT_FALSE(hook.IsHookInstalled());
    EXPECT_FALSE(feed_.open);
}

TEST_F(HookTest, ALostDisplayEndsTheWatch) {
    modHook hook(Recording(), Source());
    hook.InstallHook();
    feed_.lost = true;
    feed_.Wake();
    // Watching a descriptor that stays readable would keep the program busy.
    EXPECT_TRUE(WaitFor([&] { return !hook.IsHookInstalled(); }));
    EXPECT_FALSE(feed_.open);
}

class CoreApplication : public ::testing::Environment {
  public:
    void SetUp() override { application_ = std::make_unique<QCoreApplication>(argc_, argv_); }
    void TearDown() override { application_.reset(); }

  private:
    int argc_ = 1;
    char name_[16] = "mod_hook_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
};

const auto* const kApplication = ::testing::AddGlobalTestEnvironment(new CoreApplication);

} // namespace
} // namespace tavrel::triggers
