#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrel::test {

// The folder the tests' programs are built in.
std::string BuildDir();

// The real program, started on a private desktop as a user would start it.
// Each instance gets a program folder of its own (a copy of the program with
// its files beside it), so that the configuration it writes touches neither
// the build folder nor other tests; HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR
// (where the running program listens for later starts) point into it.
class ProgramProcess {
  public:
    struct Desktop {
        // Entries ("NAME=value") over the inherited environment that put a
        // program on the desktop; "NAME=" leaves NAME out.
        std::vector<std::string> environment;
        // True once the main window of the program with this process id is
        // up, as the desktop shows it.
        std::function<bool(pid_t)> windowShown;
        // How long a start may take to show it: on a loaded machine the
        // toolkit alone may take many seconds.
        int windowWaitMs = 60000;
    };

    explicit ProgramProcess(Desktop desktop);
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Starts the program with extra environment entries ("NAME=value", which
    // add to or replace the others; an empty value removes the variable) and
    // waits until its main window is up (or, with waitForWindow false, only
    // starts it).
    bool Start(const std::vector<std::string>& extraEnvironment = {}, bool waitForWindow = true,
               const std::vector<std::string>& arguments = {});
    // Starts the program once more on the same desktop, and waits for it to
    // end: what a user typing a command does. A start that does not end
    // within a minute is killed, and fails (status -1).
    struct Finished {
        int status = -1;
        std::string out;
        std::string err;
    };
    Finished RunAgain(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& extraEnvironment = {});
    // True once the program Start began has ended; its exit status in status.
    bool Exited(int* status, int waitMs);
    void Stop();
    // From the next Start on, what the program prints on standard error goes
    // to the file errors() (appended), for the test to read.
    void KeepErrors() { keepErrors_ = true; }
    std::filesystem::path errors() const { return folder_ / "errors.txt"; }

    // The program's own entries (HOME and the XDG folders) with extra ones,
    // for starting it by other means.
    std::vector<std::string> Environment(const std::vector<std::string>& extra) const;

    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& home() const { return home_; }
    const std::filesystem::path& runtime() const { return runtime_; }
    pid_t pid() const { return pid_; }

  private:
    std::vector<std::string> FullEnvironment(const std::vector<std::string>& extra) const;

    Desktop desktop_;
    std::filesystem::path folder_;
    std::filesystem::path home_;
    std::filesystem::path runtime_;
    pid_t pid_ = -1;
    bool keepErrors_ = false;
};

} // namespace tavrel::test
