// The keyboard hook over a key source of the test's own: a pipe wakes the
// event loop as the desktop connection would.
#include "triggers/mod_hook.h"

#include "tests/support/eventually.h"

#include <QCoreApplication>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace tavrel::triggers {
namespace {

using platform::Binding;
using platform::Command;

// One thing the source tells: a command fired, or (none) that one may fire soon.
using Report = std::optional<Command>;
constexpr Report kMayFire = std::nullopt;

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
    void Send(std::initializer_list<Report> reports) {
        waiting.insert(waiting.end(), reports);
        Wake();
    }
    void Wake() { (void)!::write(fds[1], "k", 1); }

    int fds[2] = {-1, -1};
    std::deque<Report> waiting;
    std::vector<std::vector<Binding>> bound; // every list the hook told
    bool lost = false;                       // the desktop went away: readable for ever
    bool open = false;                       // a source exists
};

class FakeKeySource final : public platform::KeySource {
  public:
    explicit FakeKeySource(Feed& feed) : feed_(feed) { feed_.open = true; }
    ~FakeKeySource() override { feed_.open = false; }
    int fileDescriptor() const override { return feed_.fds[0]; }
    bool ReadEvents(const platform::KeyListener& listener) override {
        if (feed_.lost) {
            return false; // the descriptor stays readable
        }
        char drain[64];
        while (::read(feed_.fds[0], drain, sizeof drain) > 0) {
        }
        while (!feed_.waiting.empty()) {
            const Report report = feed_.waiting.front();
            feed_.waiting.pop_front();
            if (report) {
                listener.fired(*report);
            } else {
                listener.mayFire();
            }
        }
        return true;
    }
    bool Bind(std::span<const Binding> bindings) override {
        feed_.bound.emplace_back(bindings.begin(), bindings.end());
        return true;
    }

  private:
    Feed& feed_;
};

// The hook is served by this thread's event loop, which has to run meanwhile.
bool WaitFor(const std::function<bool()>& condition) {
    return test::Eventually(condition, 5000,
                            [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

class HookTest : public ::testing::Test {
  protected:
    modHook::Run Recording() {
        return [this](Command command) { ran_.push_back(command); };
    }
    modHook::Connect Source() {
        return [this] { return std::make_unique<FakeKeySource>(feed_); };
    }
    // Processes events until the source has handed out everything fed.
    bool Drain() {
        return WaitFor([this] { return feed_.waiting.empty(); });
    }

    Feed feed_;
    std::vector<Command> ran_;
};

TEST_F(HookTest, EveryCommandTheSourceReportsRunsInItsOrder) {
    modHook hook(Recording(), Source());
    hook.keyCodes() = {123, 122, 121};
    hook.InstallHook();
    ASSERT_TRUE(hook.IsHookInstalled());

    feed_.Send({kMayFire, Command::StandardCapture, Command::ToggleAuto, Command::RegionCapture,
                Command::ItemCapture, Command::StandardCapture});
    ASSERT_TRUE(Drain());
    EXPECT_EQ(ran_, (std::vector<Command>{Command::StandardCapture, Command::ToggleAuto,
                                          Command::RegionCapture, Command::ItemCapture,
                                          Command::StandardCapture}));
}

TEST_F(HookTest, ACommandThatMayFireSoonTellsThePressWatcherAndRunsNothing) {
    modHook hook(Recording(), Source());
    hook.keyCodes() = {123, 122, 121};
    int watched = 0;
    hook.setPressWatcher([&] { ++watched; });
    hook.InstallHook();
    feed_.Send({kMayFire, kMayFire});
    ASSERT_TRUE(Drain());
    EXPECT_EQ(watched, 2);
    EXPECT_TRUE(ran_.empty());
    feed_.Send({Command::StandardCapture});
    ASSERT_TRUE(Drain());
    EXPECT_EQ(watched, 2);
}

// Desktops that bind the keys (sway) learn them when the hook starts and
// again after every change.
TEST_F(HookTest, BindsTheChosenKeysAtStartAndAfterEachChange) {
    modHook hook(Recording(), Source());
    hook.keyCodes() = {123, 122, 121};
    hook.InstallHook();
    ASSERT_EQ(feed_.bound.size(), 1U);
    EXPECT_EQ(feed_.bound.back(), (std::vector<Binding>{{Command::StandardCapture, {123, false}},
                                                        {Command::ToggleAuto, {123, true}},
                                                        {Command::RegionCapture, {122, false}},
                                                        {Command::ItemCapture, {121, false}}}));

    hook.keyCodes().regionKeyCode = 97;
    hook.keyCodes().itemKeyCode = 0; // a list without a key
    hook.KeysChanged();
    ASSERT_EQ(feed_.bound.size(), 2U);
    EXPECT_EQ(feed_.bound.back(), (std::vector<Binding>{{Command::StandardCapture, {123, false}},
                                                        {Command::ToggleAuto, {123, true}},
                                                        {Command::RegionCapture, {97, false}}}));

    hook.RemoveHook();
    hook.KeysChanged(); // no source to tell
    EXPECT_EQ(feed_.bound.size(), 2U);
}

TEST_F(HookTest, WithoutAKeySourceNothingIsInstalled) {
    modHook hook(Recording(), [] { return std::unique_ptr<platform::KeySource>(); });
    hook.InstallHook();
    EXPECT_FALSE(hook.IsHookInstalled());
    hook.RemoveHook();
    EXPECT_FALSE(hook.IsHookInstalled());
}

TEST_F(HookTest, AfterRemovingTheHookNoCommandRuns) {
    modHook hook(Recording(), Source());
    hook.keyCodes() = {123, 122, 121};
    hook.InstallHook();
    feed_.Send({Command::StandardCapture});
    hook.RemoveHook();
    EXPECT_FALSE(hook.IsHookInstalled());
    EXPECT_FALSE(feed_.open);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran_.empty());
}

TEST_F(HookTest, ACommandMayRemoveTheHookWhileCommandsWait) {
    modHook* self = nullptr;
    modHook hook(
        [&](Command command) {
            ran_.push_back(command);
            self->RemoveHook();
        },
        Source());
    self = &hook;
    hook.keyCodes() = {123, 122, 121};
    hook.InstallHook();
    feed_.Send({Command::StandardCapture, Command::RegionCapture});
    ASSERT_TRUE(Drain());
    EXPECT_EQ(ran_, std::vector<Command>{Command::StandardCapture});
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
