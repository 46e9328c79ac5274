/*
 * Picks the desktop kind from the toolkit's platform name and the Sway socket, and gathers the
 * environment variables involved.
 */
#include "platform/backend.h"

#include <cstdlib>

namespace tavrel::platform {
namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable reads the same as one set to empty.
    return value != nullptr ? value : "";
}

} // namespace

DesktopKind ChooseDesktop(const Environment& environment) {
    // "wayland", "wayland-egl", "wayland-brcm": the toolkit's Wayland plugins.
    if (environment.toolkitPlatform.rfind("wayland", 0) != 0) {
        return DesktopKind::X11;
    }
    return environment.swaySocket.empty() ? DesktopKind::Wayland : DesktopKind::Sway;
}

Environment CurrentEnvironment(const std::string& toolkitPlatform) {
    return {toolkitPlatform, Variable("SWAYSOCK"), Variable("WAYLAND_DISPLAY"),
            Variable("DISPLAY")};
}

} // namespace tavrel::platform
