/*
 * Starts a throwaway Xvfb server and the helper programs that live on it, each spawned with an
 * environment that points it at that server alone. Start spawns Xvfb and learns the display number
 * it chose through a pipe. It then adds RandR monitors, openbox and trayer, waiting after each
 * step until the server shows the step took effect. Every process Spawn starts is recorded in
 * children_, and the destructor ends them newest first before the server; Stop and Forget take a
 * process out of that list.
 */
#include "tests/support/test_display.h"
#include "tests/support/child_process.h"
#include "tests/support/eventually.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace tavrel::test {
namespace {

// Waits until some client owns the named selection: openbox takes WM_S0 once
// it manages windows, a tray host takes _NET_SYSTEM_TRAY_S0.
bool WaitForSelectionOwner(const std::string& display, const char* selection) {
    // Each try opens a fresh connection, since the server may not accept clients yet; a connection
    // in error still has to be freed, so both branches end with xcb_disconnect.
    return Eventually(
        [&] {
            xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
            if (xcb_connection_has_error(c) == 0) {
                auto* atom = xcb_intern_atom_reply(
                    c,
                    xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(selection)),
                                    selection),
                    nullptr);
                bool owned = false;
                if (atom != nullptr) {
                    auto* owner = xcb_get_selection_owner_reply(
                        c, xcb_get_selection_owner(c, atom->atom), nullptr);
                    owned = owner != nullptr && owner->owner != XCB_NONE;
                    std::free(owner);
                    std::free(atom);
                }
                xcb_disconnect(c);
                return owned;
            }
            xcb_disconnect(c);
            return false;
        },
        20000);
}

// Waits until the root window carries the property as a WINDOW value, each try on a fresh
// connection as above.
bool WaitForRootProperty(const std::string& display, const char* property) {
    return Eventually(
        [&] {
            xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
            bool present = false;
            if (xcb_connection_has_error(c) == 0) {
                const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
                auto* atom = xcb_intern_atom_reply(
                    c,
                    xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(property)),
                                    property),
                    nullptr);
                if (atom != nullptr) {
                    auto* value = xcb_get_property_reply(
                        c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
                        nullptr);
                    // The value length is in bytes, so 4 means exactly one 32-bit window id; an
                    // absent property gives length 0.
                    present = value != nullptr && xcb_get_property_value_length(value) == 4;
                    std::free(value);
                    std::free(atom);
                }
            }
            xcb_disconnect(c);
            return present;
        },
        20000);
}

} // namespace

std::vector<std::string> DisplayEntries(const std::string& display) {
    return {"DISPLAY=" + display, "DBUS_SESSION_BUS_ADDRESS=disabled:", "QT_QPA_PLATFORM=xcb",
            "XAUTHORITY=", "WAYLAND_DISPLAY="};
}

std::vector<std::string> TestEnvironment(const std::string& display) {
    return WithEntries(InheritedEnvironment(), DisplayEntries(display));
}

std::unique_ptr<TestDisplay> TestDisplay::Start(const Options& options) {
    int fds[2];
    // The pipe is close-on-exec, so neither end leaks into Xvfb or later children; only the dup
    // onto fd 3 below survives the exec.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return nullptr;
    }
    // Xvfb picks a free display number itself and writes it to -displayfd.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the new descriptor, so Xvfb sees the write end as fd 3, the
    // number passed to -displayfd.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string screen = std::to_string(options.width) + "x" +
                               std::to_string(options.height) + "x" + std::to_string(options.depth);
    std::vector<std::string> argv = {
        "Xvfb", "-displayfd", "3",          "-screen",        "0", screen, "-nolisten",
        "tcp",  "-noreset",   "+extension", "XInputExtension"};
    // An empty DISPLAY keeps the server from inheriting the user's display.
    std::vector<std::string> env(TestEnvironment(""));
    // The parent closes its write end right after spawning, so if Xvfb exits, the read end reports
    // end of file instead of waiting out the deadline.
    const pid_t server = SpawnProcess(argv, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (server < 0) {
        ::close(fds[0]);
        std::fprintf(stderr, "TestDisplay: cannot start Xvfb\n");
        return nullptr;
    }

    // Xvfb writes the number and a newline, possibly in pieces; reading stops at the newline, at
    // end of file or after 20 seconds, polling in 100 ms steps so the deadline is checked while
    // nothing arrives.
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::poll(&pfd, 1, 100) > 0) {
            char buf[32];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            number.append(buf, static_cast<std::size_t>(n));
            if (number.find('\n') != std::string::npos) {
                break;
            }
        }
    }
    ::close(fds[0]);
    // Trailing newline and spaces are dropped, so a reply of 1 and a newline gives the name ":1".
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) {
        number.pop_back();
    }
    // No TestDisplay owns the server yet, so it is ended here by hand.
    if (number.empty()) {
        EndProcess(server);
        std::fprintf(stderr, "TestDisplay: Xvfb gave no display number\n");
        return nullptr;
    }

    // From here on the object owns the server and its children, so a failure below just returns
    // null and the destructor ends them.
    std::unique_ptr<TestDisplay> display(new TestDisplay);
    display->name_ = ":" + number;
    display->server_ = server;
    // Geometry takes xrandr's form width/mm x height/mm + x + y, the millimetres at 96 dpi: a
    // monitor 1920 wide gives 1920*254/960 = 508 mm.
    for (std::size_t i = 0; i < options.monitors.size(); ++i) {
        const platform::Rect& m = options.monitors[i];
        // The first takes over Xvfb's one output, whose own monitor then
        // goes; the others show no output (RandR allows that). About 96 dpi.
        const std::string geometry =
            std::to_string(m.width) + "/" + std::to_string(m.width * 254 / 960) + "x" +
            std::to_string(m.height) + "/" + std::to_string(m.height * 254 / 960) + "+" +
            std::to_string(m.x) + "+" + std::to_string(m.y);
        // A leading asterisk makes xrandr mark that monitor as the primary one, so only the first
        // is primary.
        const std::string name = (i == 0 ? "*monitor" : "monitor") + std::to_string(i);
        if (display->Run({"xrandr", "--setmonitor", name, geometry, i == 0 ? "screen" : "none"}) !=
            0) {
            std::fprintf(stderr, "TestDisplay: xrandr cannot make monitor %zu\n", i);
            return nullptr;
        }
    }
    if (options.windowManager) {
        display->Spawn({"openbox", "--sm-disable"});
        // openbox owns WM_S0 a moment before it manages windows; it publishes
        // _NET_SUPPORTING_WM_CHECK once it is ready.
        if (!WaitForSelectionOwner(display->name_, "WM_S0") ||
            !WaitForRootProperty(display->name_, "_NET_SUPPORTING_WM_CHECK")) {
            std::fprintf(stderr, "TestDisplay: openbox did not start\n");
            return nullptr;
        }
    }
    // On failure trayer stays in children_ and is ended with the display.
    if (options.trayHost && !display->StartTrayHost()) {
        return nullptr;
    }
    return display;
}

// trayHost_ is kept even when the wait fails, so StopTrayHost can still end it.
bool TestDisplay::StartTrayHost() {
    trayHost_ = Spawn({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                       "--height", "24"});
    if (!WaitForSelectionOwner(name_, "_NET_SYSTEM_TRAY_S0")) {
        std::fprintf(stderr, "TestDisplay: trayer did not start\n");
        return false;
    }
    return true;
}

TestDisplay::~TestDisplay() {
    // Newest first and the server last, so no client outlives the display it was started on.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        EndProcess(*it);
    }
    EndProcess(server_);
}

void TestDisplay::EndServer() {
    EndProcess(server_);
    server_ = -1;
}

pid_t TestDisplay::Spawn(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnvironment) {
    // The caller's entries are applied after the display entries, so they can replace DISPLAY or
    // the toolkit choice too.
    const std::vector<std::string> env = WithEntries(TestEnvironment(name_), extraEnvironment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin is /dev/null so a child never reads the test's terminal; stdout and stderr are
    // inherited.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const pid_t pid = SpawnProcess(argv, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (pid > 0) {
        children_.push_back(pid);
    }
    return pid;
}

int TestDisplay::Run(const std::vector<std::string>& argv, std::string* output) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // stdout goes into the pipe and stderr to /dev/null, so output holds only what the program
    // printed on stdout.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const pid_t pid = SpawnProcess(argv, TestEnvironment(name_), &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return -1;
    }
    std::string out;
    char buf[4096];
    ssize_t n;
    // The pipe is drained to end of file before waitpid, so a program printing more than the pipe
    // holds is not left blocked while the parent waits.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) {
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (output != nullptr) {
        *output = std::move(out);
    }
    // A program ended by a signal gives -1, as a failed pipe or spawn does; no exit status (0 to
    // 255) can be -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void TestDisplay::StopTrayHost() {
    if (trayHost_ > 0) {
        Stop(trayHost_);
        trayHost_ = -1;
    }
}

// Removes every entry with that id, where Stop removes only the first; the process itself is left
// alone.
void TestDisplay::Forget(pid_t pid) {
    std::erase(children_, pid);
}

// The id leaves children_ before it is ended, so the destructor does not end it again; an id not
// in the list is still passed to EndProcess.
void TestDisplay::Stop(pid_t pid) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (*it == pid) {
            children_.erase(it);
            break;
        }
    }
    EndProcess(pid);
}

} // namespace tavrel::test
