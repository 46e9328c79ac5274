#pragma once

#include "platform/backend.h"

namespace tavrel::platform {

// LoadBackend, with the desktop portal for Wayland compositors that have no
// screencopy of their own. Needs the toolkit's application object.
Backend LoadDesktop(const Environment& environment);

} // namespace tavrel::platform
