#pragma once

#include "tests/support/headless_sway.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrel::test {

// The real program in a headless sway, started as a user would start it.
// Like the X11 tests' program, it runs from a folder of its own (a copy of
// the program with its files beside it), with HOME, XDG_CONFIG_HOME and
// XDG_RUNTIME_DIR (where the running program listens for later starts) in
// that folder, so that what it writes touches nothing else.
class SwayProgram {
  public:
    explicit SwayProgram(HeadlessSway& sway);
    ~SwayProgram();
    SwayProgram(const SwayProgram&) = delete;
    SwayProgram& operator=(const SwayProgram&) = delete;

    // Starts the program, with extra environment entries ("NAME=value"; an
    // empty value removes the variable) that later starts get as well, and
    // waits until sway shows its main window.
    bool Start(const std::vector<std::string>& extraEnvironment = {});
    // Starts the program once more in the same session and environment, and
    // waits for that start to end; its exit status, -1 when it did not end.
    int RunAgain(const std::vector<std::string>& arguments);
    // True once the first start has ended; its exit status in status.
    bool Exited(int* status, int waitMs = 20000);

    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& home() const { return home_; }

  private:
    std::vector<std::string> Environment() const;

    HeadlessSway& sway_;
    std::filesystem::path folder_;
    std::filesystem::path home_;
    std::filesystem::path runtime_;
    std::vector<std::string> extra_;
    pid_t pid_ = -1;
};

} // namespace tavrel::test
