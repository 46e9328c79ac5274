/*
 * Picks the desktop backend and the window system from the environment. An exact TAVREL_DESKTOP
 * name wins. Otherwise the toolkit's platform plugin decides, and under Wayland the presence of
 * SWAYSOCK chooses between sway and the portal. The window system follows only the toolkit's
 * platform.
 */
#include "platform/loader.h"

#include "platform/generic_window_system.h"
#include "platform/null/null_backend.h"
#include "platform/portal/portal_backend.h"
#include "platform/wayland/sway_backend.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_window_system.h"

#include <cstdlib>
#include <iostream>
#include <optional>

namespace tavrel::platform {
namespace {

std::string Variable(const char* name) {
    // An unset variable reads as empty, the same as one set to empty.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Names must match exactly, case included. "portal" gives the Wayland kind.
std::optional<DesktopKind> DesktopNamed(const std::string& name) {
    if (name == "x11") {
        return DesktopKind::X11;
    }
    if (name == "sway") {
        return DesktopKind::Sway;
    }
    if (name == "portal") {
        return DesktopKind::Wayland;
    }
    if (name == "none") {
        return DesktopKind::None;
    }
    return std::nullopt;
}

} // namespace

DesktopKind ChooseDesktop(const Environment& environment) {
    if (const auto named = DesktopNamed(environment.desktop)) {
        return *named;
    }
    // "wayland", "wayland-egl", "wayland-brcm": the toolkit's Wayland plugins.
    if (environment.toolkitPlatform.rfind("wayland", 0) != 0) {
        return DesktopKind::X11;
    }
    // For example, "wayland" with SWAYSOCK set gives Sway; with SWAYSOCK empty it gives the
    // portal.
    return environment.swaySocket.empty() ? DesktopKind::Wayland : DesktopKind::Sway;
}

Environment CurrentEnvironment(const std::string& toolkitPlatform) {
    return {toolkitPlatform, Variable("SWAYSOCK"), Variable("WAYLAND_DISPLAY"), Variable("DISPLAY"),
            Variable("TAVREL_DESKTOP")};
}

Backend LoadBackend(const Environment& environment) {
    // Only a non-empty, unknown name is reported. An empty name stays silent.
    if (!environment.desktop.empty() && !DesktopNamed(environment.desktop)) {
        std::cerr << "tavrel-screenshot: TAVREL_DESKTOP=" << environment.desktop
                  << " is none of x11, sway, portal, none; the desktop is chosen as without it\n";
    }
    switch (ChooseDesktop(environment)) {
    case DesktopKind::X11:
        return MakeX11Backend(environment.x11Display);
    case DesktopKind::Sway:
        return MakeSwayBackend(environment.swaySocket, environment.waylandDisplay);
    case DesktopKind::Wayland:
        return MakePortalBackend();
    case DesktopKind::None:
        // None leaves the switch and reaches the null backend.
        break;
    }
    return MakeNullBackend();
}

std::unique_ptr<WindowSystem> LoadWindowSystem(const Environment& environment) {
    // TAVREL_DESKTOP plays no part here: TAVREL_DESKTOP=x11 under a Wayland toolkit still gets the
    // generic window system.
    if (environment.toolkitPlatform == "xcb") {
        return MakeX11WindowSystem();
    }
    return MakeGenericWindowSystem();
}

} // namespace tavrel::platform
