#include "tests/app/program_under_test.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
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

bool ProgramUnderTest::Start(const std::vector<std::string>& extraEnvironment, bool waitForWindow) {
    std::vector<std::string> env = {"HOME=" + home_.string(),
                                    "XDG_CONFIG_HOME=" + (home_ / ".config").string()};
    env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
    pid_ = display_.Spawn({(folder_ / "tavrel-screenshot").string()}, env);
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

void ProgramUnderTest::Click(int x, int y, int button) {
    display_.Run({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y),
                  "click", std::to_string(button)});
}

} // namespace tavrel::test
