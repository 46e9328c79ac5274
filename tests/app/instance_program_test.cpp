// One running program per user and display, and the commands later starts
// hand it: the real program on a private display, started as a user or a
// desktop key binding would start it.
#include "app/instance_channel.h"
#include "capture/settings.h"
#include "persist/config_file.h"
#include "tests/app/program_under_test.h"
#include "tests/support/eventually.h"
#include "ui/program_info.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

// The hide button (imgOther(0)) in the window's client area.
constexpr int kHideX = 27;
constexpr int kHideY = 386;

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
    void WriteConfig() {
        capture::Settings settings;
        settings.outputDir = captures().string();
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
    program_->Click(kHideX, kHideY);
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

// Each command does what its button, key or menu item does.
struct CommandCase {
    const char* name;
    std::vector<std::string> arguments;
    enum class Effect { OneCapture, FrozenScreen, Picker } effect;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

class Commands : public RunningProgram, public ::testing::WithParamInterface<CommandCase> {
  protected:
    bool Happened(CommandCase::Effect effect) {
        switch (effect) {
        case CommandCase::Effect::OneCapture:
            return Captures() == 1 && fs::exists(captures() / "Screenshot0.jpg");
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

TEST_P(Commands, DoWhatTheirButtonDoes) {
    StartShown();
    Ask(GetParam().arguments);
    EXPECT_TRUE(Eventually([&] { return Happened(GetParam().effect); }));
    EXPECT_TRUE(Running());
}

INSTANTIATE_TEST_SUITE_P(
    Program, Commands,
    ::testing::Values(
        CommandCase{"StandardCapture", {"--capture", "standard"}, CommandCase::Effect::OneCapture},
        CommandCase{"RegionCapture", {"--capture", "region"}, CommandCase::Effect::FrozenScreen},
        CommandCase{"ItemCapture", {"--capture", "item"}, CommandCase::Effect::Picker}),
    [](const ::testing::TestParamInfo<CommandCase>& tested) { return tested.param.name; });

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
    program_->Click(kHideX, kHideY);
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

TEST_F(RunningProgram, WithoutARuntimeFolderItListensInAPrivateFolderOfItsOwn) {
    WriteConfig();
    const fs::path tmp = program_->folder() / "tmp";
    fs::create_directories(tmp);
    const std::vector<std::string> env = {"XDG_RUNTIME_DIR=", "TMPDIR=" + tmp.string()};
    ASSERT_TRUE(program_->Start(env));
    const fs::path folder = tmp / ("tavrel-screenshot-" + std::to_string(::getuid()));
    const fs::path fallbackSocket = folder / (app::ChannelName(display_->name()) + ".socket");
    EXPECT_TRUE(S_ISDIR(Mode(folder)));
    EXPECT_EQ(Mode(folder) & 07777, 0700u);
    EXPECT_EQ(Mode(fallbackSocket) & 07777, 0600u);
    const auto finished = program_->RunAgain({"--capture", "standard"}, env);
    EXPECT_EQ(finished.status, 0) << finished.err;
    EXPECT_TRUE(Eventually([&] { return Captures() == 1; }));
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

TEST_F(RunningProgram, SilentPeersHoldOnlyAFewConnectionsAndOnlyForAWhile) {
    StartShown();
    std::vector<int> silent;
    for (int i = 0; i < 8; ++i) {
        silent.push_back(Connect(socket()));
        ASSERT_GE(silent.back(), 0);
    }
    const int oneTooMany = Connect(socket());
    ASSERT_GE(oneTooMany, 0);
    EXPECT_EQ(ReadAll(oneTooMany), "error busy\n");
    ::close(oneTooMany);
    for (const int fd : silent) {
        EXPECT_EQ(ReadAll(fd), "error no message in time\n");
        ::close(fd);
    }
    Ask({"--capture", "standard"});
    EXPECT_TRUE(Eventually([&] { return Captures() == 1; }));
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
