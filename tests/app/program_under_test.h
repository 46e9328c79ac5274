#pragma once

#include "tests/support/test_display.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::test {

// The real program, started on a private display as a user would start it.
// Each instance gets a program folder of its own (a copy of the program with
// its files beside it), so that the configuration it writes touches neither
// the build folder nor other tests; HOME and XDG_CONFIG_HOME point into it.
class ProgramUnderTest {
  public:
    explicit ProgramUnderTest(TestDisplay& display);
    ~ProgramUnderTest();

    // Starts the program and waits until its main window is mapped (or, with
    // waitForWindow false, only starts it).
    bool Start(const std::vector<std::string>& extraEnvironment = {}, bool waitForWindow = true);
    void Stop();
    // True once the program has ended; its exit status in status.
    bool Exited(int* status = nullptr, int waitMs = 5000);

    // The id of the main window as xdotool prints it, once Start succeeded.
    const std::string& window() const { return window_; }
    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& home() const { return home_; }

    // Output of a command run on the display (xdotool, xwininfo, xprop ...).
    std::optional<std::string> Query(const std::vector<std::string>& argv);
    // Clicks at a point of the main window's client area.
    void Click(int x, int y, int button = 1);

  private:
    TestDisplay& display_;
    std::filesystem::path folder_;
    std::filesystem::path home_;
    pid_t pid_ = -1;
    std::string window_;
};

std::string BuildDir();

} // namespace tavrel::test
