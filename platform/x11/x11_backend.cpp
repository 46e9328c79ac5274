/*
 * Builds the X11 backend for one display name. The display connects at once and falls back to the
 * null display. Keys, the screen outline and the tray-manager watch each open their own
 * connection, by the same name, whenever their factory is called.
 */
#include "platform/x11/x11_backend.h"

#include "platform/null/null_display.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_key_source.h"
#include "platform/x11/x11_screen_outline.h"
#include "platform/x11/x11_tray_manager_watch.h"

namespace tavrel::platform {

Backend MakeX11Backend(const std::string& name) {
    Backend backend;
    backend.display = OrNullDisplay(ConnectDisplay(name), x11::kX11Abilities);
    backend.openKeys = [name]() -> std::unique_ptr<KeySource> {
        return x11::X11KeySource::Connect(name);
    };
    backend.connectOutline = [name] { return ConnectScreenOutline(name); };
    backend.watchTrayManager = [name] { return WatchTrayManager(name); };
    return backend;
}

} // namespace tavrel::platform
