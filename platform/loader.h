#pragma once

#include "platform/backend.h"
#include "platform/window_system.h"

#include <memory>
#include <string>

namespace tavrel::platform {

// What decides the desktop the program talks to.
struct Environment {
    std::string toolkitPlatform; // the toolkit's platform plugin: "xcb", "wayland"...
    std::string swaySocket;      // SWAYSOCK
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string x11Display;      // DISPLAY
    // TAVREL_DESKTOP: "x11", "sway", "portal" or "none" choose the desktop
    // whatever the toolkit runs on; empty (or anything else) leaves the
    // choice to the toolkit's platform.
    std::string desktop;
};

enum class DesktopKind {
    X11,
    Sway,    // a wlroots compositor that speaks sway's IPC
    Wayland, // any other Wayland compositor, read through the desktop portal
    None,    // no desktop is read: every capture fails, saying so
};

// The choice follows the toolkit's platform, so that the program's windows
// and its captures always see the same desktop, unless TAVREL_DESKTOP names
// one.
DesktopKind ChooseDesktop(const Environment& environment);
// The environment of this process.
Environment CurrentEnvironment(const std::string& toolkitPlatform);

// The backend of the desktop ChooseDesktop picks. A TAVREL_DESKTOP it does
// not know is reported on standard error. Needs the toolkit's application
// object (the portal answers through its event loop).
Backend LoadBackend(const Environment& environment);

// The services of the window system the toolkit shows the program's windows
// on: its platform decides, whatever desktop is read, since those windows
// live there. X11's for "xcb", the toolkit's alone for any other.
std::unique_ptr<WindowSystem> LoadWindowSystem(const Environment& environment);

} // namespace tavrel::platform
