// One running program per user and display, and the commands later starts
// hand it: the real program on a private display, started as a user or a
// desktop key binding would start it.
#include "app/instance_channel.h"
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/program_under_test.h"
#include "tests/support/eventually.h"
#include "tests/support/file_contents.h"
#include "tests/support/main_window_targets.h"
#include "ui/program_info.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

mode_t Mode(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return 0;
    }
    return info.st_mode;
}

// Connects to the socket as a peer of the test's own; -1 when it cannot.
int Connect(const fs::path& socketPath) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Everything the program says before it closes the connection.
std::string ReadAll(int fd, int ms = 10000) {
    std::string got;
    pollfd wait{fd, POLLIN, 0};
    while (::poll(&wait, 1, ms) > 0) {
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

// The program with captures going to a folder of their own; the automatic
// capture, once on, repeats every second.
class RunningProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        display_ = TestDisplay::Start({.windowManager = true, .trayHost = true});
        ASSERT_TRUE(display_);
        program_ = std::make_unique<ProgramUnderTest>(*display_);
        fs::create_directories(captures());
    }
    void WriteConfig() { WriteConfig(captures()); }
    void WriteConfig(const fs::path& destination) {
        capture::Settings settings;
        settings.outputDir = destination.string();
        settings.language = "Portugues";
        settings.autoSeconds = "1";
        ASSERT_TRUE(persist::SaveConfigFile(program_->folder() / "config.ini", settings).ok());
    }
    void StartShown() {
        WriteConfig();
        ASSERT_TRUE(program_->Start());
    }
    fs::path captures() const { return program_->home() / "captures"; }
    fs::path socket() const {
        return program_->runtime() / (app::ChannelName(display_->name()) + ".socket");
    }
    long Captures() const {
        // The file being written is a hidden temporary one until it gets its name.
        return std::count_if(fs::directory_iterator(captures()), fs::directory_iterator{},
                             [](const fs::directory_entry& entry) {
                                 return entry.path().filename().string().front() != '.';
                             });
    }
    bool Running() { return !program_->Exited(nullptr, 0); }
    // The windows of the program that are shown, as "WIDTHxHEIGHT name" lines.
    std::vector<std::string> ShownWindows() {
        std::vector<std::string> shown;
        const auto ids = program_->Query(
            {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(program_->pid())});
        std::istringstream lines(ids.value_or(""));
        for (std::string id; std::getline(lines, id);) {
            const auto info = program_->Query({"xwininfo", "-id", id});
            if (!info) {
                continue;
            }
            const auto field = [&](const std::string& key) {
                const auto at = info->find(key);
                return at == std::string::npos
                           ? std::string()
                           : info->substr(at + key.size(), info->find('\n', at) - at - key.size());
            };
            const auto quote = info->find('"');
            const std::string name =
                quote == std::string::npos
                    ? std::string()
                    : info->substr(quote + 1, info->find('"', quote + 1) - quote - 1);
            shown.push_back(field("Width: ") + "x" + field("Height: ") + " " + name);
        }
        return shown;
    }
    bool Shows(const std::string& line) {
        const auto shown = ShownWindows();
        return std::any_of(shown.begin(), shown.end(),
                           [&](const std::string& s) { return s.rfind(line, 0) == 0; });
    }
    void Ask(const std::vector<std::string>& arguments) {
        const auto finished = program_->RunAgain(arguments);
        EXPECT_EQ(finished.status, 0) << finished.err;
        EXPECT_EQ(finished.err, "");
    }

    std::unique_ptr<TestDisplay> display_;
    std::unique_ptr<ProgramUnderTest> program_;
};

TEST_F(RunningProgram, ASecondStartBringsUpTheWindowAndEnds) {
    StartShown();
    // Hidden in the notification area.
    program_->Click(kHideButton.x, kHideButton.y);
    ASSERT_TRUE(Eventually([&] { return !program_->WindowViewable(); }));
    ASSERT_TRUE(Eventually([&] { return program_->TrayIconCentre().has_value(); }));
    Ask({});
    EXPECT_TRUE(Eventually([&] { return program_->WindowViewable(); }));
    EXPECT_TRUE(Eventually([&] { return !program_->TrayIconCentre().has_value(); }));

    // Minimised.
    display_->Run({"xdotool", "windowminimize", "--sync", program_->window()});
    ASSERT_TRUE(Eventually([&] { return !program_->WindowViewable(); }));
    Ask({});
    EXPECT_TRUE(Eventually([&] { return program_->WindowViewable(); }));
    const auto active = program_->Query({"xdotool", "getactivewindow"});
    EXPECT_EQ(active.value_or(""), program_->window() + "\n");

    // Still the one program, with one main window.
    EXPECT_TRUE(Running());
    const auto mains =
        program_->Query({"xdotool", "search", "--onlyvisible", "--name", "^Tavrel Screenshot"});
    EXPECT_EQ(std::count(mains->begin(), mains->end(), '\n'), 1) << *mains;
    EXPECT_EQ(Captures(), 0);
}

// Each capture command does what its button, key or menu item does, and
// ends when the capture does, printing the file's path.
TEST_F(RunningProgram, TheStandardCaptureCommandPrintsTheFileItWrote) {
    StartShown();
    const auto finished = program_->RunAgain({"--capture", "standard"});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(finished.err, "");
    EXPECT_EQ(Captures(), 1);
    EXPECT_EQ(finished.out, (captures() / "Screenshot0.jpg").string() + "\n");
    EXPECT_TRUE(Running());
}

// TAVREL_DESKTOP=none: the program reads no desktop. It still shows its
// window and takes commands; a capture fails, saying so, and writes nothing.
TEST_F(RunningProgram, WithoutADesktopACaptureFailsAndWritesNoFile) {
    WriteConfig();
    ASSERT_TRUE(program_->Start({"TAVREL_DESKTOP=none"}));
    EXPECT_TRUE(program_->WindowViewable());
    const auto finished = program_->RunAgain({"--capture", "standard"});
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.out, "");
    // What an empty picture from a desktop that could not be read is told.
    const std::string reason =
        "capture not saved as " + (captures() / "Screenshot0.jpg").string() + ": Invalid Parameter";
    EXPECT_EQ(finished.err, "tavrel-screenshot: " + reason + "\n");
    const auto title = program_->Query({"xdotool", "getwindowname", program_->window()});
    EXPECT_EQ(title.value_or(""),
              "Tavrel Screenshot - Falha na captura: nenhum arquivo foi gravado - " + reason +
                  "\n");
    EXPECT_EQ(Captures(), 0);
    // No frozen screen to drag on: the region capture fails at once.
    const auto region = program_->RunAgain({"--capture", "region", "--wait"});
    EXPECT_EQ(region.status, 1);
    EXPECT_EQ(region.err, "tavrel-screenshot: " + reason + "\n");
    EXPECT_FALSE(Shows("1024x768 "));
    EXPECT_EQ(Captures(), 0);
    EXPECT_TRUE(Running());
}

// A TAVREL_DESKTOP the program does not know is said once, and the desktop
// is chosen as without it: here the X server, which captures.
TEST_F(RunningProgram, AnUnknownDesktopNameIsSaidOnceAndLeftAside) {
    WriteConfig();
    program_->KeepErrors();
    ASSERT_TRUE(program_->Start({"TAVREL_DESKTOP=X11"}));
    const auto finished = program_->RunAgain({"--capture", "standard"});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(Captures(), 1);
    const std::string said = FileContents(program_->errors());
    const std::string line = "tavrel-screenshot: TAVREL_DESKTOP=X11 is none of x11, sway, portal, "
                             "none; the desktop is chosen as without it\n";
    const auto at = said.find(line);
    EXPECT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(line, at + 1), std::string::npos) << said;
}

// The region and item captures are the user's once they are up: their
// command ends then, unless asked to wait for the capture's end.
struct CommandCase {
    const char* name;
    std::vector<std::string> arguments;
    enum class Effect { FrozenScreen, Picker } effect;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class Commands : public RunningProgram, public ::testing::WithParamInterface<CommandCase> {
  protected:
    bool Happened(CommandCase::Effect effect) {
        switch (effect) {
        case CommandCase::Effect::FrozenScreen:
            // The overlay covers the whole display.
            return Shows("1024x768 ");
        case CommandCase::Effect::Picker:
            return std::ranges::any_of(ShownWindows(),
                                       [](const std::string& s) { return s.ends_with(" Target"); });
        }
        return false;
    }
};

TEST_P(Commands, DoWhatTheirButtonDoesAndEndOnceItIsUp) {
    StartShown();
    const auto finished = program_->RunAgain(GetParam().arguments);
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(finished.out, "");
    EXPECT_TRUE(Eventually([&] { return Happened(GetParam().effect); }));
    EXPECT_TRUE(Running());
}

INSTANTIATE_TEST_SUITE_P(
    Program, Commands,
    ::testing::Values(
        CommandCase{"RegionCapture", {"--capture", "region"}, CommandCase::Effect::FrozenScreen},
        CommandCase{"ItemCapture", {"--capture", "item"}, CommandCase::Effect::Picker}),
    [](const ::testing::TestParamInfo<CommandCase>& tested) { return tested.param.name; });

TEST_F(RunningProgram, TheRegionCaptureCommandWaitsForTheRegionsFile) {
    StartShown();
    auto start = std::async(std::launch::async, [&] {
        return program_->RunAgain({"--capture", "region", "--wait"});
    });
    // The overlay covers the whole display.
    ASSERT_TRUE(Eventually([&] { return Shows("1024x768 "); }));
    EXPECT_EQ(start.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "ended before the region was chosen";
    display_->Run({"xdotool", "mousemove", "100", "100", "mousedown", "1", "mousemove", "150",
                   "120", "mousemove", "300", "250", "mouseup", "1"});
    const auto finished = start.get();
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(finished.out, (captures() / "Screenshot0.jpg").string() + "\n");
    EXPECT_EQ(Captures(), 1);
}

TEST_F(RunningProgram, TheItemCaptureCommandWaitsForThePickAndEndsWithTheProgram) {
    StartShown();
    auto start = std::async(std::launch::async, [&] {
        return program_->RunAgain({"--capture", "item", "--wait"});
    });
    ASSERT_TRUE(Eventually([&] {
        return std::ranges::any_of(ShownWindows(),
                                   [](const std::string& s) { return s.ends_with(" Target"); });
    }));
    EXPECT_EQ(start.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "ended before a window was picked";
    Ask({"--quit"});
    const auto finished = start.get();
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.out, "");
    EXPECT_EQ(finished.err, "tavrel-screenshot: the program ended before the capture did\n");
    EXPECT_EQ(Captures(), 0);
}

// A capture that writes no file says why, on standard error and in the
// window's title after the language's failure text, and ends with status 1.
TEST_F(RunningProgram, AFailedCaptureCommandTellsWhyAndFails) {
    // Root writes in a folder whatever its mode says: it gets one of the
    // kernel's, where no file can be made.
    fs::path readOnly = "/proc";
    if (::geteuid() != 0) {
        readOnly = captures();
        fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec,
                        fs::perm_options::replace);
    }
    const struct {
        const char* what;
        fs::path folder;
    } cases[] = {
        {"read-only", readOnly},
        {"gone", program_->home() / "gone"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteConfig(c.folder);
        ASSERT_TRUE(program_->Start());
        const auto finished = program_->RunAgain({"--capture", "standard"});
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.out, "");
        EXPECT_EQ(finished.err.rfind("tavrel-screenshot: capture not saved", 0), 0u)
            << finished.err;
        EXPECT_NE(finished.err.find(c.folder.string()), std::string::npos) << finished.err;
        const std::string reason =
            finished.err.substr(std::string("tavrel-screenshot: ").size(),
                                finished.err.size() - std::string("tavrel-screenshot: \n").size());
        const auto title = program_->Query({"xdotool", "getwindowname", program_->window()});
        EXPECT_EQ(title.value_or(""),
                  "Tavrel Screenshot - Falha na captura: nenhum arquivo foi gravado - " + reason +
                      "\n");
        Ask({"--quit"});
        ASSERT_TRUE(program_->Exited());
    }
    fs::permissions(captures(), fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_EQ(Captures(), 0);
}

TEST_F(RunningProgram, AutoSwitchesTheAutomaticCaptureOnAndOff) {
    StartShown();
    // Armed by --auto, the standard capture starts the timer instead of
    // capturing once.
    Ask({"--auto"});
    Ask({"--capture", "standard"});
    ASSERT_TRUE(Eventually([&] { return Captures() >= 3; }));
    Ask({"--auto"});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long stopped = Captures();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(Captures(), stopped);
    // Off again: the standard capture captures once.
    Ask({"--capture", "standard"});
    EXPECT_TRUE(Eventually([&] { return Captures() == stopped + 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(Captures(), stopped + 1);
}

TEST_F(RunningProgram, ShowBringsTheWindowOutOfTheTray) {
    StartShown();
    program_->Click(kHideButton.x, kHideButton.y);
    ASSERT_TRUE(Eventually([&] { return !program_->WindowViewable(); }));
    Ask({"--show"});
    EXPECT_TRUE(Eventually([&] { return program_->WindowViewable(); }));
    EXPECT_TRUE(Eventually([&] { return !program_->TrayIconCentre().has_value(); }));
}

TEST_F(RunningProgram, QuitEndsItWritingTheConfigurationAndRemovingTheSocket) {
    ASSERT_TRUE(program_->Start());
    const fs::path config = program_->folder() / "config.ini";
    ASSERT_FALSE(fs::exists(config));
    ASSERT_TRUE(fs::exists(socket()));
    Ask({"--quit"});
    int status = -1;
    ASSERT_TRUE(program_->Exited(&status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(fs::exists(config));
    EXPECT_FALSE(fs::exists(socket()));
    EXPECT_FALSE(program_->TrayIconCentre().has_value());
    // With nothing running there is nothing to end, and nothing is started.
    const auto again = program_->RunAgain({"--quit"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_FALSE(fs::exists(socket()));
}

TEST_F(RunningProgram, ACommandWithNothingRunningStartsItHiddenAndCarriesItOut) {
    WriteConfig();
    ASSERT_TRUE(program_->Start({}, false, {"--capture", "standard"}));
    EXPECT_TRUE(Eventually([&] { return Captures() == 1; }));
    EXPECT_TRUE(Eventually([&] { return program_->TrayIconCentre().has_value(); }));
    const auto shown =
        program_->Query({"xdotool", "search", "--onlyvisible", "--name", "^Tavrel Screenshot"});
    EXPECT_TRUE(!shown || shown->empty()) << *shown;
    // It is the running program now: the next start reaches it.
    Ask({"--capture", "standard"});
    EXPECT_TRUE(Eventually([&] { return Captures() == 2; }));
    EXPECT_TRUE(Running());
    // Only its own folder and socket are private.
    EXPECT_EQ(Mode(program_->runtime()) & 07777, 0700u);
    EXPECT_TRUE(S_ISSOCK(Mode(socket())));
    EXPECT_EQ(Mode(socket()) & 07777, 0600u);
}

TEST_F(RunningProgram, ASocketLeftByAnEndedProgramIsTakenOver) {
    StartShown();
    // A crash: the program ends without removing its socket.
    ASSERT_EQ(::kill(program_->pid(), SIGKILL), 0);
    ASSERT_TRUE(program_->Exited());
    ASSERT_TRUE(fs::exists(socket()));
    ASSERT_TRUE(program_->Start());
    Ask({"--capture", "standard"});
    EXPECT_TRUE(Eventually([&] { return Captures() == 1; }));
}

TEST_F(RunningProgram, AStartBesideAStoppedProgramEndsInsteadOfMakingASecond) {
    StartShown();
    ::kill(program_->pid(), SIGSTOP);
    // The kernel queues a few connections for it; then there is no room.
    std::vector<int> queued;
    for (int i = 0; i < 12; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket().c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            break;
        }
        queued.push_back(fd);
    }
    const auto finished = program_->RunAgain({});
    EXPECT_EQ(finished.status, 1);
    EXPECT_EQ(finished.err, "tavrel-screenshot: the running program does not answer\n");
    const auto mains =
        program_->Query({"xdotool", "search", "--onlyvisible", "--name", "^Tavrel Screenshot"});
    EXPECT_EQ(std::count(mains->begin(), mains->end(), '\n'), 1) << *mains;
    ::kill(program_->pid(), SIGCONT);
    for (const int fd : queued) {
        ::close(fd);
    }
    Ask({"--capture", "standard"});
    EXPECT_TRUE(Eventually([&] { return Captures() == 1; }));
}

TEST_F(RunningProgram, OfTwoStartsAtTheSameMomentOneRemains) {
    WriteConfig();
    const std::vector<std::string> argv = {(program_->folder() / "tavrel-screenshot").string()};
    const pid_t starts[] = {display_->Spawn(argv, program_->Environment({})),
                            display_->Spawn(argv, program_->Environment({}))};
    int ended = -1;
    int status = -1;
    ASSERT_TRUE(Eventually([&] {
        for (int i = 0; i < 2; ++i) {
            int raw = 0;
            if (::waitpid(starts[i], &raw, WNOHANG) == starts[i]) {
                ended = i;
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                display_->Forget(starts[i]);
                return true;
            }
        }
        return false;
    }));
    EXPECT_EQ(status, 0);
    const pid_t remaining = starts[1 - ended];
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(::waitpid(remaining, nullptr, WNOHANG), 0) << "the other start ended too";
    EXPECT_TRUE(Eventually([&] {
        const auto mains =
            program_->Query({"xdotool", "search", "--onlyvisible", "--name", "^Tavrel Screenshot"});
        return mains && std::count(mains->begin(), mains->end(), '\n') == 1;
    }));
}

// Without a usable runtime folder the program listens in a folder nobody can
// name beforehand, recorded in the user's cache. Whatever another user puts
// in the temporary folder, and a runtime folder open to others, never make
// two programs: the next start still hands its command over.
TEST_F(RunningProgram, NothingAnotherUserPutsInTheWayMakesTwoPrograms) {
    WriteConfig();
    const fs::path tmp = program_->folder() / "tmp";
    const fs::path predictable = tmp / ("tavrel-screenshot-" + std::to_string(::getuid()));
    const fs::path openRuntime = program_->folder() / "run";
    const fs::path elsewhere = program_->folder() / "elsewhere";
    fs::create_directories(elsewhere);
    const struct {
        const char* what;
        std::function<bool()> make; // false: cannot be made by this user
        std::string runtime;
    } cases[] = {
        {"nothing", [] { return true; }, ""},
        {"a folder open to all", [&] { return ::mkdir(predictable.c_str(), 0777) == 0; }, ""},
        {"a link", [&] { return ::symlink(elsewhere.c_str(), predictable.c_str()) == 0; }, ""},
        {"a file", [&] { return static_cast<bool>(std::ofstream(predictable) << "x"); }, ""},
        {"another user's folder",
         [&] {
             return ::mkdir(predictable.c_str(), 0700) == 0 &&
                    ::chown(predictable.c_str(), 65534, 65534) == 0;
         },
         ""},
        {"a runtime folder open to the group",
         [&] {
             return ::mkdir(openRuntime.c_str(), 0700) == 0 &&
                    ::chmod(openRuntime.c_str(), 0750) == 0;
         },
         openRuntime.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(tmp, ignored);
        fs::remove_all(openRuntime, ignored);
        fs::create_directories(tmp);
        if (!c.make()) {
            continue;
        }
        const std::vector<std::string> env = {
            "XDG_RUNTIME_DIR=" + c.runtime,
            "XDG_CACHE_HOME=" + (program_->home() / ".cache").string(), "TMPDIR=" + tmp.string()};
        ASSERT_TRUE(program_->Start(env));
        const auto finished = program_->RunAgain({"--capture", "standard"}, env);
        EXPECT_EQ(finished.status, 0) << finished.err;
        EXPECT_TRUE(Eventually([&] { return Captures() == 1; }));
        const auto mains =
            program_->Query({"xdotool", "search", "--onlyvisible", "--name", "^Tavrel Screenshot"});
        EXPECT_EQ(std::count(mains->begin(), mains->end(), '\n'), 1) << *mains;
        const auto quit = program_->RunAgain({"--quit"}, env);
        EXPECT_EQ(quit.status, 0) << quit.err;
        ASSERT_TRUE(program_->Exited());
        fs::remove_all(captures());
        fs::create_directories(captures());
    }
}

// A program whose socket file is removed while it runs makes it again; a
// start meanwhile ends rather than running a second program.
TEST_F(RunningProgram, ARemovedSocketIsMadeAgainAndTheNextStartHandsItsCommandOver) {
    StartShown();
    // Stopped, it cannot make it again at once.
    ::kill(program_->pid(), SIGSTOP);
    fs::remove(socket());
    const auto meanwhile = program_->RunAgain({"--capture", "standard"});
    EXPECT_EQ(meanwhile.status, 1);
    EXPECT_NE(meanwhile.err.find("does not listen"), std::string::npos) << meanwhile.err;
    ::kill(program_->pid(), SIGCONT);
    EXPECT_TRUE(Eventually([&] { return fs::exists(socket()); }));
    const auto finished = program_->RunAgain({"--capture", "standard"});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(Captures(), 1);
    const auto mains =
        program_->Query({"xdotool", "search", "--onlyvisible", "--name", "^Tavrel Screenshot"});
    EXPECT_EQ(std::count(mains->begin(), mains->end(), '\n'), 1) << *mains;
    EXPECT_TRUE(Running());
}

// Where no channel can be had the program still runs, but says so in a
// message: a menu start shows no standard error.
TEST_F(RunningProgram, AProgramThatLaterStartsCannotReachSaysSo) {
    WriteConfig();
    fs::create_directories(program_->home() / ".cache");
    std::ofstream(program_->home() / ".cache" / "tavrel-screenshot") << "in the way";
    ASSERT_TRUE(program_->Start({"XDG_RUNTIME_DIR=", "XDG_CACHE_HOME="}, false));
    EXPECT_TRUE(Eventually([&] {
        const auto boxes = program_->Query(
            {"xdotool", "search", "--onlyvisible", "--name", "^Tavrel Screenshot$"});
        return boxes && !boxes->empty();
    }));
}

// A start that gave up waiting (the program was stopped) has reported its
// command as failed: the program, once it goes on, does not carry it out.
TEST_F(RunningProgram, ACommandWhoseStartGaveUpIsNotCarriedOutLater) {
    StartShown();
    ::kill(program_->pid(), SIGSTOP);
    for (const std::string command : {"--quit", "--capture"}) {
        std::vector<std::string> arguments = {command, "--timeout", "1"};
        if (command == "--capture") {
            arguments.insert(arguments.begin() + 1, "standard");
        }
        const auto finished = program_->RunAgain(arguments);
        EXPECT_EQ(finished.status, 1);
        EXPECT_EQ(finished.err, "tavrel-screenshot: the running program did not answer in time\n");
    }
    ::kill(program_->pid(), SIGCONT);
    // Served after the two that gave up, which came first.
    const auto after = program_->RunAgain({"--capture", "standard"});
    EXPECT_EQ(after.status, 0) << after.err;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Captures(), 1);
    EXPECT_TRUE(Running());
}

// While no program listens, a process that holds the lock (a stalled
// program) keeps a start only for a bounded while, and no second program
// starts.
TEST_F(RunningProgram, AHeldLockDoesNotStallAStart) {
    WriteConfig();
    fs::create_directories(program_->runtime());
    const fs::path lock = program_->runtime() / (app::ChannelName(display_->name()) + ".lock");
    const int holder = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const auto finished = program_->RunAgain({"--capture", "standard"});
    ::close(holder);
    EXPECT_EQ(finished.status, 1);
    EXPECT_NE(finished.err.find("does not listen"), std::string::npos) << finished.err;
    EXPECT_FALSE(fs::exists(socket()));
    EXPECT_EQ(Captures(), 0);
}

TEST_F(RunningProgram, MalformedMessagesAreRefusedAndChangeNothing) {
    StartShown();
    struct Raw {
        const char* what;
        std::string bytes;
        const char* reply;
    };
    const Raw raws[] = {
        {"too long", std::string(5000, 'a'), "error message too long\n"},
        {"an unknown verb", "delete everything\n", "error unknown command\n"},
        {"a wrong capture", "capture window\n", "error capture takes standard, region or item\n"},
        {"binary junk", std::string("\x00\xff\x1b[2J\x7f\n", 8),
         "error message with unreadable characters\n"},
        {"an unended line", "show", "error message not ended by a new line\n"},
    };
    for (const Raw& raw : raws) {
        SCOPED_TRACE(raw.what);
        const int fd = Connect(socket());
        ASSERT_GE(fd, 0);
        (void)::send(fd, raw.bytes.data(), raw.bytes.size(), MSG_NOSIGNAL);
        if (raw.bytes.back() != '\n' && raw.bytes.size() < 256) {
            ::shutdown(fd, SHUT_WR);
        }
        EXPECT_EQ(ReadAll(fd), raw.reply);
        ::close(fd);
    }
    // A peer that says nothing is answered in time and holds nothing up
    // meanwhile.
    const int silent = Connect(socket());
    ASSERT_GE(silent, 0);
    Ask({"--capture", "standard"});
    EXPECT_TRUE(Eventually([&] { return Captures() == 1; }));
    EXPECT_EQ(ReadAll(silent), "error no message in time\n");
    ::close(silent);

    EXPECT_TRUE(Running());
    EXPECT_TRUE(program_->WindowViewable());
    EXPECT_EQ(Captures(), 1);
}

// Peers that connect and say nothing cannot keep commands out: when all
// the places are taken the oldest of them makes room, and is told busy.
TEST_F(RunningProgram, SilentPeersCannotKeepACommandOut) {
    StartShown();
    std::vector<int> silent;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(Connect(socket()));
        ASSERT_GE(silent.back(), 0);
    }
    const auto finished = program_->RunAgain({"--capture", "standard"});
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_EQ(Captures(), 1);
    EXPECT_EQ(ReadAll(silent.front()), "error busy\n");
    for (std::size_t i = 1; i < silent.size(); ++i) {
        EXPECT_EQ(ReadAll(silent[i]), "error no message in time\n");
    }
    for (const int fd : silent) {
        ::close(fd);
    }
}

// Another user cannot open the socket at all (its folder and the socket are
// the owner's alone); root can, and is turned away when it acts as another
// user: a process whose file rights are root's but whose user is "nobody".
TEST_F(RunningProgram, APeerOfAnotherUserIsRefused) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    StartShown();
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const std::string path = socket().string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::setresuid(0, 65534, 0) != 0) {
            ::_exit(3);
        }
        ::setfsuid(0);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::_exit(4);
        }
        const char message[] = "capture standard\n";
        (void)::send(fd, message, sizeof message - 1, MSG_NOSIGNAL);
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            (void)::write(pipeFds[1], buffer, static_cast<std::size_t>(n));
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    const std::string reply = ReadAll(pipeFds[0]);
    ::close(pipeFds[0]);
    int status = -1;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(reply, "error refused: not the same user\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Captures(), 0);
    Ask({"--capture", "standard"});
    EXPECT_TRUE(Eventually([&] { return Captures() == 1; }));
}

const std::string kVersion = ui::VersionText(ui::ProgramVersion());

struct LineCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string outStart;
    std::string errStart;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class CommandLines : public RunningProgram, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CommandLines, AnswerWithoutStartingTheProgram) {
    const LineCase& c = GetParam();
    const auto finished = program_->RunAgain(c.arguments);
    EXPECT_EQ(finished.status, c.status);
    EXPECT_EQ(finished.out.rfind(c.outStart, 0), 0u) << finished.out;
    EXPECT_EQ(finished.err.rfind(c.errStart, 0), 0u) << finished.err;
    if (c.status == 2) {
        EXPECT_EQ(finished.out, "");
        // One line of reason, then the usage.
        EXPECT_EQ(finished.err.find("\nUsage: tavrel-screenshot [COMMAND]\n"),
                  finished.err.find('\n'))
            << finished.err;
    } else {
        EXPECT_EQ(finished.err, "");
    }
    EXPECT_FALSE(fs::exists(socket()));
    EXPECT_FALSE(fs::exists(program_->folder() / "config.ini"));
}

INSTANTIATE_TEST_SUITE_P(
    Program, CommandLines,
    ::testing::Values(
        LineCase{"Help", {"--help"}, 0, "Usage: tavrel-screenshot [COMMAND]\n", ""},
        LineCase{"Version", {"--version"}, 0, "Tavrel Screenshot " + kVersion + "\n", ""},
        LineCase{
            "UnknownOption", {"--bogus"}, 2, "", "tavrel-screenshot: unknown option \"--bogus\"\n"},
        LineCase{"WrongCapture",
                 {"--capture", "screen"},
                 2,
                 "",
                 "tavrel-screenshot: --capture takes standard, region or item, not \"screen\"\n"},
        LineCase{"TwoCommands",
                 {"--show", "--auto"},
                 2,
                 "",
                 "tavrel-screenshot: one command at a time\n"}),
    [](const ::testing::TestParamInfo<LineCase>& tested) { return tested.param.name; });

} // namespace
} // namespace tavrel::test
