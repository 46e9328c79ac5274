#include "platform/x11/x11_backend.h"

#include "platform/null/null_display.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_key_observer.h"
#include "platform/x11/x11_screen_outline.h"
#include "platform/x11/x11_tray_manager_watch.h"

namespace tavrel::platform {

Backend MakeX11Backend(const std::string& name) {
    Backend backend;
    backend.display = OrNullDisplay(ConnectDisplay(name), x11::kX11Abilities);
    backend.observeKeys = [name] { return ObserveKeys(name); };
    backend.connectOutline = [name] { return ConnectScreenOutline(name); };
    backend.watchTrayManager = [name] { return WatchTrayManager(name); };
    return backend;
}

} // namespace tavrel::platform
