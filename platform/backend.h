#pragma once

#include "platform/display.h"
#include "platform/key_observer.h"
#include "platform/screen_outline.h"
#include "platform/tray_manager_watch.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrel::platform {

// What decides the desktop the program talks to.
struct Environment {
    std::string toolkitPlatform; // the toolkit's platform plugin: "xcb", "wayland"...
    std::string swaySocket;      // SWAYSOCK
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string x11Display;      // DISPLAY
};

enum class DesktopKind {
    X11,
    Sway,    // a wlroots compositor that speaks sway's IPC
    Wayland, // any other Wayland compositor
};

// The choice follows the toolkit's platform, so that the program's windows
// and its captures always see the same desktop.
DesktopKind ChooseDesktop(const Environment& environment);
// The environment of this process.
Environment CurrentEnvironment(const std::string& toolkitPlatform);

// How the capture keys reach the program.
enum class KeyAccess {
    Watched,        // every key is seen, none is taken (X11)
    BoundByDesktop, // the desktop binds the keys for the program and keeps them
    None,           // the desktop lets no program watch keys
};

// Everything the program asks of the desktop, made for one kind of it.
struct Backend {
    DesktopKind kind = DesktopKind::X11;
    KeyAccess keys = KeyAccess::Watched;
    // Null where the desktop cannot be read: captures then fail, saying so.
    std::unique_ptr<Display> display;
    // Null where keys is None.
    std::function<std::unique_ptr<KeyObserver>()> observeKeys;
    // Null where no outline can be shown over the live desktop.
    std::function<std::unique_ptr<ScreenOutline>()> connectOutline;
    // Null where the desktop has no XEmbed tray (Wayland).
    std::function<std::unique_ptr<TrayManagerWatch>()> watchTrayManager;
};

// The X11 desktop named by DISPLAY, around a display already connected.
Backend X11Backend(std::unique_ptr<Display> display);
Backend LoadBackend(const Environment& environment);

} // namespace tavrel::platform
