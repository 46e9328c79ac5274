#pragma once

#include "tests/support/test_display.h"

#include <optional>
#include <string>

namespace tavrel::test {

// The real program, started on a private display as a user would start it.
class ProgramUnderTest {
  public:
    explicit ProgramUnderTest(TestDisplay& display) : display_(display) {}
    ~ProgramUnderTest();

    // Starts build/tavrel-screenshot and waits until its main window is mapped.
    bool Start();
    void Stop();

    // The id of the main window as xdotool prints it, once Start succeeded.
    const std::string& window() const { return window_; }

    // Output of a command run on the display (xdotool, xwininfo, xprop ...).
    std::optional<std::string> Query(const std::vector<std::string>& argv);

  private:
    TestDisplay& display_;
    pid_t pid_ = -1;
    std::string window_;
};

std::string BuildDir();

} // namespace tavrel::test
