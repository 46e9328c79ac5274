/*
 * Builds the backend as LoadBackend does and, for a Wayland desktop that came back without a
 * display, puts in one that reads the screen through the desktop portal.
 */
#include "platform/portal/desktop_loader.h"

#include "platform/portal/portal_display.h"

namespace tavrel::platform {

Backend LoadDesktop(const Environment& environment) {
    Backend backend = LoadBackend(environment);
    if (backend.kind == DesktopKind::Wayland && !backend.display) {
        backend.display = std::make_unique<PortalDisplay>();
    }
    return backend;
}

} // namespace tavrel::platform
