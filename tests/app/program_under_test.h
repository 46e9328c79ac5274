#pragma once

#include "tests/support/test_display.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::test {

// The real program, started on a private display as a user would start it.
// Each instance gets a program folder of its own (a copy of the program with
// its files beside it), so that the configuration it writes touches neither
// the build folder nor other tests; HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR
// (where the running program listens for later starts) point into it.
class ProgramUnderTest {
  public:
    explicit ProgramUnderTest(TestDisplay& display);
    ~ProgramUnderTest();

    // Starts the program and waits until its main window is mapped (or, with
    // waitForWindow false, only starts it).
    bool Start(const std::vector<std::string>& extraEnvironment = {}, bool waitForWindow = true,
               const std::vector<std::string>& arguments = {});
    // Starts the program once more, in the same environment, and waits for
    // it to end: what a user typing a command does.
    struct Finished {
        int status = -1;
        std::string out;
        std::string err;
    };
    Finished RunAgain(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& extraEnvironment = {});
    // Waits until the window manager manages the main window, shown or
    // minimised, and records its id: after a Start that did not wait.
    bool AwaitManagedWindow();
    void Stop();
    // From the next Start on, what the program prints on standard error goes
    // to the file errors() (appended), for the test to read.
    void KeepErrors() { keepErrors_ = true; }
    std::filesystem::path errors() const { return folder_ / "errors.txt"; }
    // True once the program has ended; its exit status in status.
    bool Exited(int* status = nullptr, int waitMs = 5000);

    // The id of the main window as xdotool prints it, once Start succeeded.
    const std::string& window() const { return window_; }
    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& home() const { return home_; }
    const std::filesystem::path& runtime() const { return runtime_; }
    pid_t pid() const { return pid_; }

    // Output of a command run on the display (xdotool, xwininfo, xprop ...).
    std::optional<std::string> Query(const std::vector<std::string>& argv);
    // True while the main window is mapped and shown.
    bool WindowViewable();
    // Where the program's icon sits in the tray host's panel, in root
    // coordinates; none while it has no icon there.
    std::optional<std::pair<int, int>> TrayIconCentre();
    // Clicks at a point of the main window's client area.
    void Click(int x, int y, int button = 1);

    // The program's environment (HOME and the XDG folders) with extra
    // entries, for starting it by other means.
    std::vector<std::string> Environment(const std::vector<std::string>& extra) const;

  private:
    TestDisplay& display_;
    std::filesystem::path folder_;
    std::filesystem::path home_;
    std::filesystem::path runtime_;
    pid_t pid_ = -1;
    std::string window_;
    bool keepErrors_ = false;
};

std::string BuildDir();

} // namespace tavrel::test
