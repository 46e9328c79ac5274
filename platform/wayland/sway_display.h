#pragma once

#include "platform/display.h"

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace tavrel::platform {

class ScreenCopier;
class SwayIpc;

// Sway binds the capture keys and reports the binding that fired, press and
// release at once. Its clipboard, as most Wayland compositors', goes only to
// the program with the keyboard focus.
inline constexpr Abilities kSwayAbilities{.readsScreen = true,
                                          .tracksPointer = false,
                                          .listsWindows = true,
                                          .knowsActiveWindow = true,
                                          .copiesPointer = true,
                                          .monitorsInDevicePixels = false,
                                          .clipboardWhileHidden = false,
                                          .pressAndReleaseApart = false,
                                          .keys = KeyAccess::BoundByDesktop};

// The desktop of sway: windows and outputs from its IPC, pixels through
// wlr-screencopy. Window ids are sway's node ids. A Wayland program learns
// where the pointer is only over its own windows, so this display does not
// track the pointer: windows are picked on a frozen picture instead.
class SwayDisplay final : public Display {
  public:
    // Null when either the IPC socket or the compositor cannot be reached, or
    // the compositor offers no screencopy.
    static std::unique_ptr<SwayDisplay> Connect(const std::string& swaySocket,
                                                const std::string& waylandDisplay);
    ~SwayDisplay() override;

    Abilities abilities() const override { return kSwayAbilities; }
    WindowId root() const override;
    Rect primaryMonitor() override;
    std::vector<Rect> monitors() override;
    WindowId activeWindow() override;
    std::optional<Rect> outerRect(WindowId window) override;
    std::optional<Rect> clientRect(WindowId window) override;
    WindowId windowUnderPointer() override { return 0; }
    std::optional<Point> pointerPosition() override { return std::nullopt; }
    bool isChildOrOwned(WindowId) override { return false; }
    std::vector<WindowPlace> windows() override;
    // Read at once: done runs before these return.
    void readScreenThen(Rect area, PixelsRead done) override { done(readScreen(area)); }
    void readScreenWithPointerThen(Rect area, PixelsRead done) override;

    // The pixels copied while the caller waits; empty on failure. For tests
    // of the connection itself: the code above it reads through
    // readScreenThen.
    std::optional<GrabbedPixels> readScreen(Rect area);

  private:
    SwayDisplay(std::unique_ptr<SwayIpc> ipc, std::unique_ptr<ScreenCopier> copier);
    // The window tree, asked again only when the last answer is older than a
    // moment: one capture asks for the active window and then its frame.
    const nlohmann::json& Tree();

    std::unique_ptr<SwayIpc> ipc_;
    std::unique_ptr<ScreenCopier> copier_;
    nlohmann::json tree_;
    std::chrono::steady_clock::time_point treeTime_{};
};

} // namespace tavrel::platform
