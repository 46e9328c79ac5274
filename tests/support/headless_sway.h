#pragma once

#include "platform/wayland/sway_ipc.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrel::test {

// A private sway for one test, on wlroots' headless backend with the software
// renderer, so that screen grabs are exact to the pixel. sway refuses to run
// as root, so a root test runs it as uid 65534 with a runtime folder of its
// own; the programs the test starts stay root and get a separate runtime
// folder. Everything it starts is stopped by process id when it goes, sway
// last; the user's display and session are never used.
class HeadlessSway {
  public:
    // Outputs are HEADLESS-1, HEADLESS-2, ... in this order. Width and height
    // are in pixels; x and y in layout coordinates, which a scale-2 output
    // covers with half its pixel size.
    struct Output {
        int width = 1920;
        int height = 1080;
        int x = 0;
        int y = 0;
        double scale = 1;
    };
    struct Options {
        std::vector<Output> outputs{Output{}};
        std::string background = "#204060";
    };
    // Layout coordinates, as sway's tree gives them.
    struct Rect {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Rect&) const = default;
    };

    // Null (with a message on stderr) when sway does not start or does not
    // take the requested layout within a few seconds.
    static std::unique_ptr<HeadlessSway> Start(const Options& options);
    static std::unique_ptr<HeadlessSway> Start() { return Start(Options{}); }
    ~HeadlessSway();

    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    // Absolute path of the compositor's socket, usable as WAYLAND_DISPLAY.
    const std::string& waylandDisplay() const { return waylandDisplay_; }
    // sway's IPC socket, usable as SWAYSOCK.
    const std::string& swaySocket() const { return swaySocket_; }

    // What a Wayland client of this compositor needs: XDG_RUNTIME_DIR (its
    // own), WAYLAND_DISPLAY, SWAYSOCK, QT_QPA_PLATFORM=wayland, the session
    // type and desktop, D-Bus disabled, and an empty DISPLAY, which Spawn and
    // Run leave out so that nothing reaches an X server.
    std::vector<std::string> Environment() const;
    // Environment() for the real program: in a sanitizer build its leak
    // check is left out (see ProgramEnvironment in headless_sway.cpp).
    std::vector<std::string> ProgramEnvironment() const;

    // Sends one IPC message and returns sway's reply; nothing when sway does
    // not answer.
    std::optional<nlohmann::json> Message(platform::SwayIpc::Type type,
                                          const std::string& payload = "");
    // Runs sway commands; true when every one of them succeeded.
    bool Command(const std::string& command);

    // Starts a program in this session (Environment() plus extraEnvironment
    // entries "NAME=value", which add to or replace the others; an empty
    // value removes the variable). The process is stopped with the
    // compositor unless the caller stops it first.
    pid_t Spawn(const std::vector<std::string>& argv,
                const std::vector<std::string>& extraEnvironment = {});
    // Runs a program in this session to its end; returns its exit status and
    // what it printed on stdout.
    int Run(const std::vector<std::string>& argv, std::string* output = nullptr);
    // Stops a process started by Spawn and waits for it.
    void Stop(pid_t pid);
    // Forgets a process started by Spawn that the caller has waited for.
    void Forget(pid_t pid);

    // Shows a window filled with one colour ("RRGGBB") and waits until sway
    // has mapped it; -1 when it does not show. size ("WxH") is what it asks
    // for when floating.
    pid_t ShowColourWindow(const std::string& appId, const std::string& colour,
                           const std::string& size = "");
    // A window as sway's tree tells of it.
    struct View {
        std::string appId;
        std::string name;
        pid_t pid = -1;
        Rect rect;
        bool visible = false;
        bool fullScreen = false;
    };
    // Every window in sway's tree, in the tree's order; none when sway does
    // not answer.
    std::vector<View> Views();
    // True while a view with this app_id is mapped and visible.
    bool WindowShown(const std::string& appId);
    // Waits until a view with this app_id is mapped and visible.
    bool WaitForWindow(const std::string& appId, int timeoutMs = 5000);
    // Waits until a colour window is mapped, visible and has drawn itself at
    // the size sway gave it. After a command that moves or resizes one, this
    // waits until the screen shows it there.
    bool WaitForColourWindow(const std::string& appId, int timeoutMs = 5000);
    // The view's rectangle in layout coordinates, or nothing when no view has
    // this app_id.
    std::optional<Rect> WindowRect(const std::string& appId);
    // The app_id of the focused view, or nothing when no view has the focus.
    std::optional<std::string> FocusedAppId();

  private:
    HeadlessSway() = default;
    bool ViewShown(const std::string& appId, bool settled);
    std::string swayRuntimeDir_;
    std::string clientRuntimeDir_;
    std::string waylandDisplay_;
    std::string swaySocket_;
    pid_t server_ = -1;
    std::vector<pid_t> children_;
};

} // namespace tavrel::test
