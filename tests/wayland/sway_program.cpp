#include "tests/wayland/sway_program.h"

#include <cstdio>
#include <cstdlib>

namespace tavrel::test {
namespace {

std::vector<std::string> SessionEntries(const HeadlessSway& sway) {
    std::vector<std::string> entries = sway.Environment();
    // In a sanitizer build, the program's leak check is left to the tests
    // that read the platform code in-process: at the program's exit the
    // toolkit's Wayland plugin leaves its objects, and the leak checker's own
    // tracer crashes on the plugin's threads, which turns a clean exit into
    // status 1. Addresses and undefined behaviour are still checked.
    const char* asan = std::getenv("ASAN_OPTIONS");
    entries.push_back("ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                      (asan != nullptr && *asan != '\0' ? ":" : "") + "detect_leaks=0");
    return entries;
}

} // namespace

SwayProgram::SwayProgram(HeadlessSway& sway)
    : process_({.environment = SessionEntries(sway),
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
