/*
 * Makes a default-constructed backend and gives it a display that reads the screen through the
 * desktop portal.
 */
#include "platform/portal/portal_backend.h"

#include "platform/portal/portal_display.h"

namespace tavrel::platform {

Backend MakePortalBackend() {
    Backend backend;
    backend.display = std::make_unique<PortalDisplay>();
    return backend;
}

} // namespace tavrel::platform
