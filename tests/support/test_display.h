#pragma once

#include "platform/geometry.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrel::test {

// A private X server for one test: Xvfb on a display number it picks itself,
// optionally with openbox and a tray host. Everything it starts is stopped by
// process id when it goes; the user's DISPLAY is never used.
class TestDisplay {
  public:
    struct Options {
        int width = 1024;
        int height = 768;
        int depth = 24;
        bool windowManager = false; // openbox
        bool trayHost = false;      // trayer
        // Monitors made with RandR over the one screen, the first the
        // primary one; none leaves the screen's own monitor.
        std::vector<platform::Rect> monitors = {};
    };

    // Null (with a message on stderr) when Xvfb cannot be started.
    static std::unique_ptr<TestDisplay> Start(const Options& options);
    static std::unique_ptr<TestDisplay> Start() { return Start(Options{}); }
    ~TestDisplay();

    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    // ":N"
    const std::string& name() const { return name_; }

    // Starts a program on this display (DISPLAY set, D-Bus disabled). The
    // process is stopped with the display unless the caller stops it first.
    // extraEnvironment entries ("NAME=value") are added to or replace the
    // inherited ones.
    pid_t Spawn(const std::vector<std::string>& argv,
                const std::vector<std::string>& extraEnvironment = {});
    // Runs a program on this display to its end; returns its exit status and
    // what it printed on stdout.
    int Run(const std::vector<std::string>& argv, std::string* output = nullptr);
    // Stops a process started by Spawn and waits for it.
    void Stop(pid_t pid);
    // Forgets a process started by Spawn that the caller has waited for.
    void Forget(pid_t pid);
    // Ends the X server, as a display that goes away does to its clients.
    void EndServer();
    // Starts the tray host (trayer) and waits until it manages the tray, as
    // a panel that comes up after the programs of the session does. Also
    // what Options::trayHost does at the start.
    bool StartTrayHost();
    // Ends the tray host, as a panel that crashes or restarts does.
    void StopTrayHost();

  private:
    TestDisplay() = default;
    std::string name_;
    pid_t server_ = -1;
    pid_t trayHost_ = -1;
    std::vector<pid_t> children_;
};

// What puts a program on the given display, as entries over the inherited
// environment: DISPLAY, the toolkit on xcb, D-Bus disabled so that nothing
// outlives the test, and no other display's authority or Wayland compositor.
std::vector<std::string> DisplayEntries(const std::string& display);
// The inherited environment with those entries.
std::vector<std::string> TestEnvironment(const std::string& display);

} // namespace tavrel::test
