#pragma once

#include "tests/support/program_process.h"
#include "tests/support/test_display.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::test {

// The real program on a private X display (ProgramProcess), with what the
// tests ask of its windows there.
class ProgramUnderTest {
  public:
    explicit ProgramUnderTest(TestDisplay& display);

    // Starts the program and waits until its main window is mapped (or, with
    // waitForWindow false, only starts it).
    bool Start(const std::vector<std::string>& extraEnvironment = {}, bool waitForWindow = true,
               const std::vector<std::string>& arguments = {}) {
        return process_.Start(extraEnvironment, waitForWindow, arguments);
    }
    // Starts the program once more, in the same environment, and waits for
    // it to end: what a user typing a command does.
    using Finished = ProgramProcess::Finished;
    Finished RunAgain(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& extraEnvironment = {}) {
        return process_.RunAgain(arguments, extraEnvironment);
    }
    // Waits until the window manager manages the main window, shown or
    // minimised, and records its id: after a Start that did not wait.
    bool AwaitManagedWindow();
    void Stop() { process_.Stop(); }
    void KeepErrors() { process_.KeepErrors(); }
    std::filesystem::path errors() const { return process_.errors(); }
    // True once the program has ended; its exit status in status.
    bool Exited(int* status = nullptr, int waitMs = 5000) {
        return process_.Exited(status, waitMs);
    }

    // The id of the main window as xdotool prints it, once Start succeeded.
    const std::string& window() const { return window_; }
    const std::filesystem::path& folder() const { return process_.folder(); }
    const std::filesystem::path& home() const { return process_.home(); }
    const std::filesystem::path& runtime() const { return process_.runtime(); }
    pid_t pid() const { return process_.pid(); }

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
    std::vector<std::string> Environment(const std::vector<std::string>& extra) const {
        return process_.Environment(extra);
    }

  private:
    // True once the program shows its main window; records the window's id.
    bool MainWindowShown(pid_t pid);

    TestDisplay& display_;
    std::string window_;
    ProgramProcess process_;
};

} // namespace tavrel::test
