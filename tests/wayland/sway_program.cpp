#include "tests/wayland/sway_program.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

fs::path BuildDir() {
    const char* dir = std::getenv("TAVREL_BUILD_DIR");
    return dir != nullptr ? dir : TAVREL_BUILD_DIR;
}

} // namespace

SwayProgram::SwayProgram(HeadlessSway& sway) : sway_(sway) {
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

SwayProgram::~SwayProgram() {
    if (pid_ > 0) {
        sway_.Stop(pid_);
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::vector<std::string> SwayProgram::Environment() const {
    std::vector<std::string> environment{"HOME=" + home_.string(),
                                         "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
                                         "XDG_RUNTIME_DIR=" + runtime_.string()};
    // In a sanitizer build, the program's leak check is left to the tests
    // that read the platform code in-process: at the program's exit the
    // toolkit's Wayland plugin leaves its objects, and the leak checker's own
    // tracer crashes on the plugin's threads, which turns a clean exit into
    // status 1. Addresses and undefined behaviour are still checked.
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                          (asan != nullptr && *asan != '\0' ? ":" : "") + "detect_leaks=0");
    environment.insert(environment.end(), extra_.begin(), extra_.end());
    return environment;
}

bool SwayProgram::Start(const std::vector<std::string>& extraEnvironment) {
    extra_ = extraEnvironment;
    pid_ = sway_.Spawn({(folder_ / "tavrel-screenshot").string()}, Environment());
    return pid_ > 0 && sway_.WaitForWindow("tavrel-screenshot", 30000);
}

int SwayProgram::RunAgain(const std::vector<std::string>& arguments) {
    // A start that hangs is ended, and fails.
    std::vector<std::string> argv = {"timeout", "60", "env"};
    const auto env = Environment();
    argv.insert(argv.end(), env.begin(), env.end());
    argv.push_back((folder_ / "tavrel-screenshot").string());
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return sway_.Run(argv);
}

bool SwayProgram::Exited(int* status, int waitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (pid_ > 0) {
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
            *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            sway_.Forget(pid_);
            pid_ = -1;
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace tavrel::test
