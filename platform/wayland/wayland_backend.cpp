/*
 * Picks the backend for the desktop kind that ChooseDesktop reports. X11 gets the X11 backend on
 * its display. Sway gets a sway display, plus key capture through bindings made in sway. Any other
 * kind gets a backend with no key access and no display set here.
 */
#include "platform/backend.h"
#include "platform/wayland/sway_display.h"
#include "platform/wayland/sway_key_observer.h"

namespace tavrel::platform {

Backend LoadBackend(const Environment& environment) {
    const DesktopKind kind = ChooseDesktop(environment);
    if (kind == DesktopKind::X11) {
        return X11Backend(ConnectDisplay(environment.x11Display));
    }
    Backend backend;
    backend.kind = kind;
    backend.keys = KeyAccess::None;
    if (kind == DesktopKind::Sway) {
        backend.display = SwayDisplay::Connect(environment.swaySocket, environment.waylandDisplay);
        backend.keys = KeyAccess::BoundByDesktop;
        // The socket name is copied into the lambda, so the factory does not depend on
        // `environment` after this function returns.
        const std::string socket = environment.swaySocket;
        backend.observeKeys = [socket]() -> std::unique_ptr<KeyObserver> {
            return SwayKeyObserver::Connect(socket);
        };
    }
    return backend;
}

} // namespace tavrel::platform
