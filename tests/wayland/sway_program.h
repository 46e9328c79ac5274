#pragma once

#include "tests/support/headless_sway.h"
#include "tests/support/program_process.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tavrel::test {

// The real program in a headless sway (ProgramProcess).
class SwayProgram {
  public:
    explicit SwayProgram(HeadlessSway& sway);

    // Starts the program, with extra environment entries ("NAME=value"; an
    // empty value removes the variable) that later starts get as well, and
    // waits until sway shows its main window.
    bool Start(const std::vector<std::string>& extraEnvironment = {});
    // Starts the program once more in the same session and environment, and
    // waits for that start to end; its exit status, -1 when it did not end.
    int RunAgain(const std::vector<std::string>& arguments);
    // True once the first start has ended; its exit status in status.
    bool Exited(int* status, int waitMs = 20000) { return process_.Exited(status, waitMs); }

    const std::filesystem::path& folder() const { return process_.folder(); }
    const std::filesystem::path& home() const { return process_.home(); }

  private:
    ProgramProcess process_;
    std::vector<std::string> extra_;
};

} // namespace tavrel::test
