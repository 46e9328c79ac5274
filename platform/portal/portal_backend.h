#pragma once

#include "platform/backend.h"

namespace tavrel::platform {

// A Wayland desktop without a screencopy of its own, read through the desktop
// portal. Needs the toolkit's application object.
Backend MakePortalBackend();

} // namespace tavrel::platform
