#pragma once

// A nested X server (Xephyr) shown as a window of a private display. Keys
// typed on the outer display while that window has the focus reach the
// programs inside from "Xephyr virtual keyboard", as from a real keyboard,
// not from XTEST.
#include "tests/support/eventually.h"
#include "tests/support/test_display.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel::test {

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// Xephyr shown as a window of the outer display.
class NestedDisplay {
  public:
    NestedDisplay(TestDisplay& outer, const std::filesystem::path& scratch,
                  const std::string& screen = "800x600")
        : outer_(outer) {
        const std::filesystem::path numberFile = scratch / "xephyr-display";
        // The shell opens the file as descriptor 3 and becomes Xephyr, which
        // writes the display number it picked there.
        outer_.Spawn({"sh", "-c",
                      "exec Xephyr -no-host-grab -noreset -nolisten tcp -screen " + screen +
                          " -displayfd 3 2>/dev/null 3>'" + numberFile.string() + "'"});
        if (!Eventually([&] { return ReadFile(numberFile).find('\n') != std::string::npos; },
                        20000)) {
            return;
        }
        name_ = ":" + Trimmed(ReadFile(numberFile));
        Eventually(
            [&] {
                std::string out;
                outer_.Run({"xdotool", "search", "--name", "^Xephyr"}, &out);
                window_ = Trimmed(out.substr(0, out.find('\n')));
                return !window_.empty();
            },
            20000);
    }

    bool ready() const { return !name_.empty() && !window_.empty(); }
    const std::string& name() const { return name_; }
    // Xephyr's window on the outer display, as xdotool names it.
    const std::string& window() const { return window_; }
    std::string environment() const { return "DISPLAY=" + name_; }

    // Runs a program on the nested display to its end.
    int Run(std::vector<std::string> argv, std::string* out = nullptr) {
        argv.insert(argv.begin(), {"env", environment()});
        return outer_.Run(argv, out);
    }
    pid_t Spawn(const std::vector<std::string>& argv) {
        return outer_.Spawn(argv, {environment()});
    }
    // Types on the outer display into the Xephyr window, as a user at a
    // keyboard; the arguments are xdotool commands.
    void Type(const std::vector<std::string>& commands) {
        std::vector<std::string> argv = {"xdotool", "windowfocus", "--sync", window_};
        argv.insert(argv.end(), commands.begin(), commands.end());
        outer_.Run(argv);
    }

  private:
    TestDisplay& outer_;
    std::string name_;
    std::string window_;
};

} // namespace tavrel::test
