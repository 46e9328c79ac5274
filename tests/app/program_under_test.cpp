#include "tests/app/program_under_test.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tavrel::test {

std::string BuildDir() {
    const char* dir = std::getenv("TAVREL_BUILD_DIR");
    return dir != nullptr ? dir : ".";
}

ProgramUnderTest::~ProgramUnderTest() {
    Stop();
}

bool ProgramUnderTest::Start() {
    pid_ = display_.Spawn({BuildDir() + "/tavrel-screenshot"});
    if (pid_ < 0) {
        return false;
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

} // namespace tavrel::test
