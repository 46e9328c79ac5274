#include "platform/backend.h"

namespace tavrel::platform {

Backend X11Backend(std::unique_ptr<Display> display) {
    Backend backend;
    backend.kind = DesktopKind::X11;
    backend.display = std::move(display);
    backend.observeKeys = [] { return ObserveKeys(); };
    backend.connectOutline = [] { return ConnectScreenOutline(); };
    backend.watchTrayManager = [] { return WatchTrayManager(); };
    return backend;
}

} // namespace tavrel::platform
