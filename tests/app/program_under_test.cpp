/*
 * Answers the tests' questions about the program's windows by running X tools (xdotool, xprop,
 * xwininfo) on the test display and reading their text output. The constructor hands
 * ProgramProcess the MainWindowShown check, which records the main window's id in window_.
 * AwaitManagedWindow fills the same field instead, after a start that did not wait. WindowViewable
 * and Click use that id, so one of the two must have succeeded first.
 */
#include "tests/app/program_under_test.h"
#include "tests/support/eventually.h"

#include <regex>
#include <sstream>

namespace tavrel::test {

// display_ and window_ are declared before process_, so both exist by the time process_ is built
// with a callback that uses them.
ProgramUnderTest::ProgramUnderTest(TestDisplay& display)
    : display_(display),
      process_({.environment = DisplayEntries(display.name()),
                .windowShown = [this](pid_t pid) { return MainWindowShown(pid); }}) {}

bool ProgramUnderTest::MainWindowShown(pid_t pid) {
    std::string out;
    // Only visible windows of this pid whose name starts with the title count; a failed command or
    // empty output means not yet.
    if (display_.Run({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name",
                      "^Tavrel Screenshot"},
                     &out) != 0 ||
        out.empty()) {
        return false;
    }
    // With several matches the first line is kept, and the id stays the text xdotool printed.
    window_ = out.substr(0, out.find('\n'));
    return true;
}

bool ProgramUnderTest::AwaitManagedWindow() {
    return Eventually(
        [this] {
            std::string out;
            // No --onlyvisible here, so a minimised window matches too. The exit status is
            // ignored, because empty output simply yields no ids.
            display_.Run({"xdotool", "search", "--pid", std::to_string(pid()), "--name",
                          "^Tavrel Screenshot - "},
                         &out);
            std::istringstream ids(out);
            for (std::string id; std::getline(ids, id);) {
                std::string state;
                // The window manager gives the windows it manages a state.
                if (display_.Run({"xprop", "-id", id, "WM_STATE"}, &state) == 0 &&
                    state.find("window state:") != std::string::npos) {
                    window_ = id;
                    return true;
                }
            }
            return false;
        },
        60000);
}

std::optional<std::string> ProgramUnderTest::Query(const std::vector<std::string>& argv) {
    std::string out;
    if (display_.Run(argv, &out) != 0) {
        return std::nullopt;
    }
    return out;
}

bool ProgramUnderTest::WindowViewable() {
    const auto out = Query({"xwininfo", "-id", window_});
    return out && out->find("Map State: IsViewable") != std::string::npos;
}

std::optional<std::pair<int, int>> ProgramUnderTest::TrayIconCentre() {
    const auto tree = Query({"xwininfo", "-root", "-tree"});
    if (!tree) {
        return std::nullopt;
    }
    const auto panel = tree->find("\"panel\"");
    if (panel == std::string::npos) {
        return std::nullopt;
    }
    // Searched only after the tray host's "panel" window. Groups 1 and 2 are the icon's size and
    // groups 3 and 4 its absolute position, so 24x24 at +100+5 gives the centre (112, 17).
    static const std::regex icon(
        R"re("Tavrel Screenshot": \("tavrel-screenshot"[^)]*\)\s+(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))re");
    std::smatch m;
    const std::string rest = tree->substr(panel);
    if (!std::regex_search(rest, m, icon)) {
        return std::nullopt;
    }
    return std::pair{std::stoi(m[3]) + std::stoi(m[1]) / 2, std::stoi(m[4]) + std::stoi(m[2]) / 2};
}

void ProgramUnderTest::Click(int x, int y, int button) {
    // --window makes x and y relative to the recorded main window.
    display_.Run({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y),
                  "click", std::to_string(button)});
}

} // namespace tavrel::test
