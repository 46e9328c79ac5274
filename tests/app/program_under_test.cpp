#include "tests/app/program_under_test.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tavrel::test {

namespace fs = std::filesystem;

std::string BuildDir() {
    const char* dir = std::getenv("TAVREL_BUILD_DIR");
    return dir != nullptr ? dir : TAVREL_BUILD_DIR;
}

ProgramUnderTest::ProgramUnderTest(TestDisplay& display) : display_(display) {
    std::string pattern = (fs::temp_directory_path() / "tavrel-program-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    home_ = folder_ / "home";
    fs::create_directories(home_);
    runtime_ = folder_ / "runtime";
    ::mkdir(runtime_.c_str(), 0700);
    const fs::path build = BuildDir();
    fs::copy_file(build / "tavrel-screenshot", folder_ / "tavrel-screenshot");
    for (const char* file : {"tavrel-imaging.so", "beep.wav", "leiame.html"}) {
        if (fs::exists(build / file)) {
            fs::copy_file(build / file, folder_ / file);
        }
    }
    for (const char* dir : {"language", "theme"}) {
        if (fs::exists(build / dir)) {
            fs::copy(build / dir, folder_ / dir, fs::copy_options::recursive);
        }
    }
}

ProgramUnderTest::~ProgramUnderTest() {
    Stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::vector<std::string>
ProgramUnderTest::Environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> env = {"HOME=" + home_.string(),
                                    "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
                                    "XDG_RUNTIME_DIR=" + runtime_.string()};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

bool ProgramUnderTest::Start(const std::vector<std::string>& extraEnvironment, bool waitForWindow,
                             const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {(folder_ / "tavrel-screenshot").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (keepErrors_) {
        // The shell replaces itself by the program: the process stays the
        // one the test waits for and signals.
        argv.insert(argv.begin(), {"/bin/sh", "-c", "f=$1; shift; exec \"$@\" 2>>\"$f\"", "sh",
                                   errors().string()});
    }
    pid_ = display_.Spawn(argv, Environment(extraEnvironment));
    if (pid_ < 0) {
        return false;
    }
    if (!waitForWindow) {
        return true;
    }
    for (int i = 0; i < 500; ++i) {
        std::string out;
        if (display_.Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid_),
                          "--name", "^Tavrel Screenshot"},
                         &out) == 0 &&
            !out.empty()) {
            window_ = out.substr(0, out.find('\n'));
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool ProgramUnderTest::AwaitManagedWindow() {
    for (int i = 0; i < 500; ++i) {
        std::string out;
        display_.Run(
            {"xdotool", "search", "--pid", std::to_string(pid_), "--name", "^Tavrel Screenshot - "},
            &out);
        std::istringstream ids(out);
        for (std::string id; std::getline(ids, id);) {
            std::string state;
            // The window manager gives the windows it manages a state.
            if (display_.Run({"xprop", "-id", id, "WM_STATE"}, &state) == 0 &&
                state.find("window state:") != std::string::npos) {
                window_ = id;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

ProgramUnderTest::Finished
ProgramUnderTest::RunAgain(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> env = TestEnvironment(display_.name());
    for (const auto& extra : Environment(extraEnvironment)) {
        const std::string key = extra.substr(0, extra.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.rfind(key, 0) == 0; });
        // "NAME=" with nothing after it leaves NAME out.
        if (extra.size() > key.size()) {
            env.push_back(extra);
        }
    }
    std::vector<std::string> argv = {(folder_ / "tavrel-screenshot").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    Finished finished;
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return finished;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return finished;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned == 0) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* into[2] = {&finished.out, &finished.err};
        int open = 2;
        while (open > 0) {
            if (::poll(fds, 2, 30000) <= 0) {
                // A start that should have ended stays: end it, and fail.
                ::kill(pid, SIGKILL);
                break;
            }
            for (int i = 0; i < 2; ++i) {
                if (fds[i].fd < 0 || fds[i].revents == 0) {
                    continue;
                }
                char buf[4096];
                const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n > 0) {
                    into[i]->append(buf, static_cast<std::size_t>(n));
                } else {
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        finished.status = WIFEXITED(raw) && open == 0 ? WEXITSTATUS(raw) : -1;
    }
    ::close(out[0]);
    ::close(err[0]);
    return finished;
}

bool ProgramUnderTest::Exited(int* status, int waitMs) {
    if (pid_ <= 0) {
        return true;
    }
    for (int waited = 0; waited <= waitMs; waited += 10) {
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
            if (status != nullptr) {
                *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            }
            display_.Forget(pid_);
            pid_ = -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ProgramUnderTest::Stop() {
    if (pid_ > 0) {
        display_.Stop(pid_);
        pid_ = -1;
    }
}

std::optional<std::string> ProgramUnderTest::Query(const std::vector<std::string>& argv) {
    std::string out;
    if (display_.Run(argv, &out) != 0) {
        return std::nullopt;
    }
    return out;
}

bool ProgramUnderTest::WindowViewable() {
    const auto out = Query({"xwininfo", "-id", window_});
    return out && out->find("Map State: IsViewable") != std::string::npos;
}

std::optional<std::pair<int, int>> ProgramUnderTest::TrayIconCentre() {
    const auto tree = Query({"xwininfo", "-root", "-tree"});
    if (!tree) {
        return std::nullopt;
    }
    const auto panel = tree->find("\"panel\"");
    if (panel == std::string::npos) {
        return std::nullopt;
    }
    static const std::regex icon(
        R"re("Tavrel Screenshot": \("tavrel-screenshot"[^)]*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))re");
    std::smatch m;
    const std::string rest = tree->substr(panel);
    if (!std::regex_search(rest, m, icon)) {
        return std::nullopt;
    }
    return std::pair{std::stoi(m[3]) + std::stoi(m[1]) / 2, std::stoi(m[4]) + std::stoi(m[2]) / 2};
}

void ProgramUnderTest::Click(int x, int y, int button) {
    display_.Run({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y),
                  "click", std::to_string(button)});
}

} // namespace tavrel::test
