/*
 * Sets up a throwaway program folder for each instance, holding a copy of the built program and
 * whichever of its data files exist, and starts that copy with HOME, XDG_CONFIG_HOME and
 * XDG_RUNTIME_DIR inside the folder. Start launches the long-running program, whose pid is kept in
 * pid_; Exited reaps it and Stop ends it. RunAgain launches a second, short-lived start, collects
 * its standard output and error through pipes, and waits for it without touching pid_. Both build
 * their environment with FullEnvironment. The destructor stops the kept process before removing
 * the folder.
 */
#include "tests/support/program_process.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrel::test {

namespace fs = std::filesystem;

// TAVREL_BUILD_DIR in the environment, when set, wins over the macro of the same name fixed at
// compile time.
std::string BuildDir() {
    const char* dir = std::getenv("TAVREL_BUILD_DIR");
    return dir != nullptr ? dir : TAVREL_BUILD_DIR;
}

ProgramProcess::ProgramProcess(Desktop desktop) : desktop_(std::move(desktop)) {
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to be a writable buffer of
    // its own.
    std::string pattern = (fs::temp_directory_path() / "tavrel-program-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data());
    home_ = folder_ / "home";
    fs::create_directories(home_);
    runtime_ = folder_ / "runtime";
    ::mkdir(runtime_.c_str(), 0700);
    const fs::path build = BuildDir();
    // The program itself is copied unconditionally, and copy_file throws when it is missing; the
    // data files and folders below are copied only when the build folder has them.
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

ProgramProcess::~ProgramProcess() {
    Stop();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::vector<std::string> ProgramProcess::Environment(const std::vector<std::string>& extra) const {
    std::vector<std::string> env = {"HOME=" + home_.string(),
                                    "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
                                    "XDG_RUNTIME_DIR=" + runtime_.string()};
    // The extra entries follow the three folder entries, in their given order.
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<std::string>
ProgramProcess::FullEnvironment(const std::vector<std::string>& extra) const {
    // Three layers: the inherited environment, the desktop's entries over it, then the program's
    // folder entries and the extras over both.
    return WithEntries(WithEntries(InheritedEnvironment(), desktop_.environment),
                       Environment(extra));
}

bool ProgramProcess::Start(const std::vector<std::string>& extraEnvironment, bool waitForWindow,
                           const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {(folder_ / "tavrel-screenshot").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The argv becomes sh -c script sh errors-path program args...; inside the script $0 is "sh"
    // and $1 the error file, and after shift "$@" is the program with its arguments.
    if (keepErrors_) {
        // The shell replaces itself by the program: the process stays the
        // one the test waits for and signals.
        argv.insert(argv.begin(), {"/bin/sh", "-c", "f=$1; shift; exec \"$@\" 2>>\"$f\"", "sh",
                                   errors().string()});
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so the program reads end-of-file instead of the test's
    // own input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_ = SpawnProcess(argv, FullEnvironment(extraEnvironment), &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ < 0) {
        return false;
    }
    // A failed window wait returns false but leaves the process running with pid_ set, so Stop or
    // the destructor still ends it.
    return !waitForWindow ||
           Eventually([this] { return desktop_.windowShown(pid_); }, desktop_.windowWaitMs);
}

ProgramProcess::Finished
ProgramProcess::RunAgain(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> argv = {(folder_ / "tavrel-screenshot").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Finished finished;
    int out[2];
    int err[2];
    // The dup2 copies onto descriptors 1 and 2 do not carry close-on-exec, so the child keeps only
    // those and not the original pipe ends.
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
    const pid_t pid = SpawnProcess(argv, FullEnvironment(extraEnvironment), &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    // The parent's write ends are closed first, so read returns 0 once the child's copies close;
    // with them open the loop would never see end-of-file. A failed spawn leaves status at -1.
    if (pid > 0) {
        // One deadline for the whole run, shared by both pipes; the time left is recomputed on
        // every pass.
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        std::string* into[2] = {&finished.out, &finished.err};
        int open = 2;
        while (open > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            // A poll timeout or error breaks out with open still above zero, which turns the
            // status below into -1.
            if (left.count() <= 0 || ::poll(fds, 2, static_cast<int>(left.count())) <= 0) {
                // A start that should have ended stays: end it, and fail.
                ::kill(pid, SIGKILL);
                break;
            }
            for (int i = 0; i < 2; ++i) {
                // A slot set to -1 is skipped here and ignored by poll; at end-of-file revents
                // reports POLLHUP, and read returning 0 closes that slot.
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
        // waitpid also reaps a killed child; the status is -1 when it ended by a signal or its
        // pipes were not both drained.
        finished.status = WIFEXITED(raw) && open == 0 ? WEXITSTATUS(raw) : -1;
    }
    ::close(out[0]);
    ::close(err[0]);
    return finished;
}

bool ProgramProcess::Exited(int* status, int waitMs) {
    // Nothing running (never started, already reaped or stopped) counts as exited, and status is
    // left untouched.
    if (pid_ <= 0) {
        return true;
    }
    int raw = 0;
    // Polls waitpid with WNOHANG until it returns pid_ or waitMs runs out; the status is -1 when
    // the program ended by a signal.
    if (!Eventually([&] { return ::waitpid(pid_, &raw, WNOHANG) == pid_; }, waitMs)) {
        return false;
    }
    if (status != nullptr) {
        *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // Once reaped, pid_ is cleared so Stop and the destructor do not signal that number again.
    pid_ = -1;
    return true;
}

void ProgramProcess::Stop() {
    EndProcess(pid_);
    // Reset, so that a later Exited reports the program as ended at once.
    pid_ = -1;
}

} // namespace tavrel::test
