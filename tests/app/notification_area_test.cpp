// The notification-area icon on desktops whose panel hosts StatusNotifierItems
// over D-Bus (KDE Plasma, GNOME with the AppIndicator extension, Xfce's panel,
// Wayland bars), and what a hidden program says when a capture makes no file.
// Each test runs the real program against a session bus of its own.
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/desktop_bus.h"
#include "tests/app/program_under_test.h"
#include "tests/support/eventually.h"
#include "tests/support/main_window_targets.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <sys/inotify.h>
#include <unistd.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

struct LanguageCase {
    const char* language;
    const char* idle;
    const char* restore;
    const char* quit;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << c.language;
}

class StatusNotifierTray : public ::testing::TestWithParam<LanguageCase> {
  protected:
    void SetUp() override {
        display_ = TestDisplay::Start({.windowManager = true});
        ASSERT_TRUE(display_);
        bus_ = DesktopBus::Start({.trayHost = true});
        ASSERT_TRUE(bus_);
        program_ = std::make_unique<ProgramUnderTest>(*display_);
        capture::Settings settings;
        settings.outputDir = program_->home().string();
        settings.language = GetParam().language;
        ASSERT_TRUE(persist::SaveConfigFile(program_->folder() / "config.ini", settings).ok());
        ASSERT_TRUE(program_->Start({bus_->environment()}));
    }

    // Hides the window and returns the item the program registered for it.
    DesktopBus::Item HideToTray() {
        const std::size_t before = bus_->registrations().size();
        program_->Click(kHideButton.x, kHideButton.y);
        EXPECT_TRUE(Eventually([&] { return !program_->WindowViewable(); }));
        EXPECT_TRUE(Eventually([&] { return bus_->registrations().size() > before; }))
            << "no StatusNotifierItem was registered";
        const auto items = bus_->registrations();
        return items.empty() ? DesktopBus::Item{} : items.back();
    }

    std::unique_ptr<TestDisplay> display_;
    std::unique_ptr<DesktopBus> bus_;
    std::unique_ptr<ProgramUnderTest> program_;
};

TEST_P(StatusNotifierTray, ActivationAndTheIconMenuBringTheWindowBack) {
    const LanguageCase& c = GetParam();

    // A host never reports a double click: its activation (a left click on
    // the panel) is what brings the window back.
    auto item = HideToTray();
    EXPECT_EQ(bus_->ToolTipTitle(item), std::string("Tavrel Screenshot - ") + c.idle);
    EXPECT_TRUE(bus_->Activate(item));
    EXPECT_TRUE(Eventually([&] { return program_->WindowViewable(); }));

    item = HideToTray();
    const auto menu = bus_->Menu(item);
    std::vector<std::string> labels;
    for (const auto& entry : menu) {
        labels.push_back(entry.label);
    }
    ASSERT_EQ(labels, (std::vector<std::string>{c.restore, c.quit}));
    EXPECT_TRUE(bus_->ClickMenuEntry(item, menu.front().id));
    EXPECT_TRUE(Eventually([&] { return program_->WindowViewable(); }));

    item = HideToTray();
    EXPECT_TRUE(bus_->ClickMenuEntry(item, bus_->Menu(item).back().id));
    int status = -1;
    ASSERT_TRUE(program_->Exited(&status, 10000));
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Program, StatusNotifierTray,
                         ::testing::Values(LanguageCase{"Portugues", "Pronto", "Restaurar", "Sair"},
                                           LanguageCase{"English", "Ready", "Restore", "Exit"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& tested) {
                             return std::string(tested.param.language);
                         });

// Started with the session, the program may come up before the panel's tray:
// asked to start in the notification area, it waits minimised, and goes into
// the tray as soon as one comes up. An XEmbed tray's manager announces itself
// to the root window; a StatusNotifierWatcher appears on the bus, with a host
// that shows its items at once or later (KDE Plasma's watcher runs before the
// panel).
enum class LateTray { XEmbed, StatusNotifier, StatusNotifierHostAfterWatcher };

struct LateTrayCase {
    const char* name;
    LateTray tray;
};

void PrintTo(const LateTrayCase& c, std::ostream* os) {
    *os << c.name;
}

std::string WindowManagerState(ProgramUnderTest& program) {
    return program.Query({"xprop", "-id", program.window(), "WM_STATE", "_NET_WM_STATE"})
        .value_or("");
}

bool Minimised(ProgramUnderTest& program) {
    return WindowManagerState(program).find("Iconic") != std::string::npos;
}

// A taskbar lists the windows of the window manager's client list.
bool InTaskbar(ProgramUnderTest& program) {
    std::ostringstream hex;
    hex << "0x" << std::hex << std::stoul(program.window());
    std::string list = program.Query({"xprop", "-root", "_NET_CLIENT_LIST"}).value_or("");
    std::replace(list.begin(), list.end(), ',', ' ');
    std::istringstream ids(list);
    return std::find(std::istream_iterator<std::string>(ids), std::istream_iterator<std::string>(),
                     hex.str()) != std::istream_iterator<std::string>();
}

// The program started in the notification area before any tray came up.
class TrayComingLater : public ::testing::TestWithParam<LateTrayCase> {
  protected:
    void SetUp() override {
        display_ = TestDisplay::Start({.windowManager = true});
        ASSERT_TRUE(display_);
        bus_ = DesktopBus::Start({});
        ASSERT_TRUE(bus_);
        if (tray() == LateTray::StatusNotifierHostAfterWatcher) {
            ASSERT_TRUE(bus_->StartTrayWatcher());
        }
        program_ = std::make_unique<ProgramUnderTest>(*display_);
        capture::Settings settings;
        settings.outputDir = program_->home().string();
        settings.language = "English";
        settings.startInTray = capture::kSet;
        ASSERT_TRUE(persist::SaveConfigFile(program_->folder() / "config.ini", settings).ok());
        ASSERT_TRUE(program_->Start({bus_->environment()}, false));
        ASSERT_TRUE(program_->AwaitManagedWindow());
        ASSERT_TRUE(Eventually([&] { return Minimised(*program_); }))
            << WindowManagerState(*program_);
    }

    LateTray tray() const { return GetParam().tray; }

    void StartTray() {
        const std::size_t registered = bus_->registrations().size();
        switch (tray()) {
        case LateTray::XEmbed:
            ASSERT_TRUE(display_->StartTrayHost());
            break;
        case LateTray::StatusNotifier:
            ASSERT_TRUE(bus_->StartTrayWatcher());
            ASSERT_TRUE(bus_->StartTrayHost());
            break;
        case LateTray::StatusNotifierHostAfterWatcher:
            ASSERT_TRUE(bus_->StartTrayHost());
            break;
        }
        ASSERT_TRUE(Eventually([&] {
            return tray() == LateTray::XEmbed ? program_->TrayIconCentre().has_value()
                                              : bus_->registrations().size() > registered;
        })) << "no icon in the tray";
        // Hidden, not minimised: a taskbar no longer lists it.
        EXPECT_TRUE(Eventually([&] {
            return !InTaskbar(*program_) && !program_->WindowViewable();
        })) << WindowManagerState(*program_);
    }

    std::unique_ptr<TestDisplay> display_;
    std::unique_ptr<DesktopBus> bus_;
    std::unique_ptr<ProgramUnderTest> program_;
};

TEST_P(TrayComingLater, TheWindowWaitingMinimisedGoesIntoItAndComesBackActive) {
    StartTray();
    ASSERT_FALSE(HasFatalFailure());

    // Restore, the first item of the icon's menu.
    if (tray() == LateTray::XEmbed) {
        const auto icon = program_->TrayIconCentre();
        ASSERT_TRUE(icon);
        display_->Run({"xdotool", "mousemove", std::to_string(icon->first),
                       std::to_string(icon->second), "mousedown", "3"});
        // The menu is up, beside the icon, while the button is still held.
        ASSERT_TRUE(Eventually([&] {
            const auto out = program_->Query(
                {"xdotool", "search", "--onlyvisible", "--classname", "tavrel-screenshot"});
            return out && std::count(out->begin(), out->end(), '\n') >= 2;
        })) << "no menu";
        display_->Run({"xdotool", "mouseup", "3"});
        display_->Run({"xdotool", "key", "Down", "Return"});
    } else {
        const auto item = bus_->registrations().back();
        const auto menu = bus_->Menu(item);
        ASSERT_FALSE(menu.empty());
        ASSERT_TRUE(bus_->ClickMenuEntry(item, menu.front().id));
    }
    const auto active = [&] {
        return program_->Query({"xdotool", "getactivewindow"}).value_or("none");
    };
    EXPECT_TRUE(Eventually([&] {
        const std::string state = WindowManagerState(*program_);
        return program_->WindowViewable() && InTaskbar(*program_) &&
               state.find("Normal") != std::string::npos &&
               state.find("_NET_WM_STATE_HIDDEN") == std::string::npos &&
               active() == program_->window() + "\n";
    })) << WindowManagerState(*program_)
        << "active: " << active();
}

// A panel that ends (a crash, a restart) takes the icon with it: the window
// waits minimised again, and goes into the panel when it comes back.
TEST_P(TrayComingLater, ThePanelGoingAwayLeavesTheWindowMinimisedUntilItComesBack) {
    StartTray();
    ASSERT_FALSE(HasFatalFailure());
    if (tray() == LateTray::XEmbed) {
        display_->StopTrayHost();
    } else {
        ASSERT_TRUE(bus_->StopTray());
    }
    EXPECT_TRUE(Eventually([&] { return Minimised(*program_) && InTaskbar(*program_); }))
        << WindowManagerState(*program_);
    if (tray() == LateTray::StatusNotifierHostAfterWatcher) {
        ASSERT_TRUE(bus_->StartTrayWatcher());
    }
    StartTray();
}

INSTANTIATE_TEST_SUITE_P(Program, TrayComingLater,
                         ::testing::Values(LateTrayCase{"XEmbed", LateTray::XEmbed},
                                           LateTrayCase{"StatusNotifier", LateTray::StatusNotifier},
                                           LateTrayCase{"StatusNotifierHostAfterWatcher",
                                                        LateTray::StatusNotifierHostAfterWatcher}),
                         [](const ::testing::TestParamInfo<LateTrayCase>& tested) {
                             return std::string(tested.param.name);
                         });

// Counts the files created in a folder: a failing capture still creates its
// hidden temporary file before the naming fails, so each attempt shows.
class CreationCounter {
  public:
    explicit CreationCounter(const fs::path& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
    }
    ~CreationCounter() { ::close(fd_); }
    CreationCounter(const CreationCounter&) = delete;
    CreationCounter& operator=(const CreationCounter&) = delete;

    int count() {
        alignas(inotify_event) char buf[4096];
        ssize_t n = 0;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0) {
            for (char* at = buf; at < buf + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                ++count_;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return count_;
    }

  private:
    int fd_;
    int count_ = 0;
};

struct HiddenCase {
    const char* name;
    bool trayHost; // hidden into the panel's tray, or minimised without one
};

void PrintTo(const HiddenCase& c, std::ostream* os) {
    *os << c.name;
}

class HiddenFailure : public ::testing::TestWithParam<HiddenCase> {};

// Configures the program so that every capture fails when it names its file
// (a name longer than the file system takes), in Portuguese, with a timer of
// one second; returns the captures' folder, or nothing.
fs::path FailingCaptures(ProgramUnderTest& program) {
    const fs::path captures = program.home() / "captures";
    fs::create_directories(captures);
    capture::Settings settings;
    settings.outputDir = captures.string();
    settings.language = "Portugues";
    settings.nameTemplate = std::string(300, 'n') + "#";
    settings.autoSeconds = "1";
    if (!persist::SaveConfigFile(program.folder() / "config.ini", settings).ok()) {
        return {};
    }
    return captures;
}

// The title of a hidden window is seen by nobody: a capture that makes no file
// is also a desktop notification, once for a run of failing timer ticks.
TEST_P(HiddenFailure, IsANotificationOncePerRunOfTheTimer) {
    const HiddenCase& c = GetParam();
    auto display = TestDisplay::Start({.windowManager = true});
    ASSERT_TRUE(display);
    auto bus = DesktopBus::Start({.trayHost = c.trayHost, .notifications = true});
    ASSERT_TRUE(bus);
    ProgramUnderTest program(*display);
    const fs::path captures = FailingCaptures(program);
    ASSERT_FALSE(captures.empty());
    ASSERT_TRUE(program.Start({bus->environment()}));

    program.Click(kHideButton.x, kHideButton.y);
    if (c.trayHost) {
        ASSERT_TRUE(Eventually([&] { return !bus->registrations().empty(); }));
    } else {
        ASSERT_TRUE(Eventually([&] {
            const auto state = program.Query({"xprop", "-id", program.window(), "WM_STATE"});
            return state && state->find("Iconic") != std::string::npos;
        }));
    }
    CreationCounter attempts(captures);
    const auto notified = [&] { return bus->notifications().size(); };
    // A capture asked for ends with status 1, as it writes no file; the
    // timer's start and stop, and --auto, with 0.
    const auto command = [&](const std::string& argument, const std::string& value = {},
                             int status = 0) {
        const auto finished =
            program.RunAgain(value.empty() ? std::vector<std::string>{argument}
                                           : std::vector<std::string>{argument, value});
        EXPECT_EQ(finished.status, status) << argument << " " << value << ": " << finished.err;
    };
    // Waits for the given number of capture attempts more, and one beyond, so
    // that a message of the last one would have arrived.
    const auto attemptsMore = [&](int more) {
        const int until = attempts.count() + more + 1;
        EXPECT_TRUE(Eventually([&] { return attempts.count() >= until; }, 20000));
    };

    // Each standard capture asked for (a key, or the command a desktop
    // shortcut runs) is answered.
    command("--capture", "standard", 1);
    ASSERT_TRUE(Eventually([&] { return notified() == 1; })) << notified();
    const auto first = bus->notifications().front();
    // The language's failure text, then the reason.
    EXPECT_EQ(
        first.body.rfind("Falha na captura: nenhum arquivo foi gravado - capture not saved", 0), 0u)
        << first.body;
    EXPECT_EQ(first.summary, "Tavrel Screenshot");
    command("--capture", "standard", 1);
    EXPECT_TRUE(Eventually([&] { return notified() == 2; })) << notified();

    // The timer's ticks fail one after another: one message for the run.
    command("--auto");
    command("--capture", "standard");
    attemptsMore(3);
    EXPECT_EQ(notified(), 3u);

    // Switched off and on again, the timer starts a new run.
    command("--capture", "standard");
    command("--capture", "standard");
    attemptsMore(2);
    EXPECT_EQ(notified(), 4u);
    for (const auto& notification : bus->notifications()) {
        EXPECT_EQ(notification.body, first.body);
    }
    // The window stays where it was.
    EXPECT_FALSE(program.WindowViewable());
}

INSTANTIATE_TEST_SUITE_P(Program, HiddenFailure,
                         ::testing::Values(HiddenCase{"InTheTray", true},
                                           HiddenCase{"MinimisedWithoutTray", false}),
                         [](const ::testing::TestParamInfo<HiddenCase>& tested) {
                             return std::string(tested.param.name);
                         });

// Without D-Bus the icon is docked in an XEmbed tray, and Qt shows the
// message as a balloon window of the program's own by the icon.
TEST(XEmbedTray, AFailedCaptureInTheTrayShowsABalloonByTheIcon) {
    auto display = TestDisplay::Start({.windowManager = true, .trayHost = true});
    ASSERT_TRUE(display);
    ProgramUnderTest program(*display);
    ASSERT_FALSE(FailingCaptures(program).empty());
    ASSERT_TRUE(program.Start());
    program.Click(kHideButton.x, kHideButton.y);
    ASSERT_TRUE(Eventually([&] { return program.TrayIconCentre().has_value(); }));

    const auto shown = [&] {
        std::vector<std::string> ids;
        std::istringstream lines(program
                                     .Query({"xdotool", "search", "--onlyvisible", "--pid",
                                             std::to_string(program.pid())})
                                     .value_or(""));
        for (std::string id; std::getline(lines, id);) {
            ids.push_back(id);
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto before = shown();
    EXPECT_EQ(program.RunAgain({"--capture", "standard"}).status, 1);
    std::vector<std::string> added;
    EXPECT_TRUE(Eventually([&] {
        const auto now = shown();
        added.clear();
        std::set_difference(now.begin(), now.end(), before.begin(), before.end(),
                            std::back_inserter(added));
        return !added.empty();
    })) << "no message window appeared in\n"
        << program.Query({"xwininfo", "-root", "-tree"}).value_or("");
    EXPECT_EQ(std::count(added.begin(), added.end(), program.window()), 0)
        << "the main window came up instead";
}

} // namespace
} // namespace tavrel::test
