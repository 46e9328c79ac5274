#include "tests/wayland/sway_program.h"

#include <cstdio>

namespace tavrel::test {
SwayProgram::SwayProgram(HeadlessSway& sway)
    : process_({.environment = sway.ProgramEnvironment(),
                .windowShown = [&sway](pid_t) { return sway.WindowShown("tavrel-screenshot"); },
                .windowWaitMs = 30000}) {}

bool SwayProgram::Start(const std::vector<std::string>& extraEnvironment) {
    extra_ = extraEnvironment;
    return process_.Start(extra_);
}

int SwayProgram::RunAgain(const std::vector<std::string>& arguments) {
    const auto finished = process_.RunAgain(arguments, extra_);
    // What it says stays in the test's log, as the program's own output does.
    std::fputs(finished.err.c_str(), stderr);
    return finished.status;
}

} // namespace tavrel::test
