#pragma once

#include "platform/backend.h"

#include <string>

namespace tavrel::platform {

// Sway (or a compositor that speaks its IPC) at the given IPC socket and
// Wayland display. Its display is the null display when either cannot be
// reached.
Backend MakeSwayBackend(const std::string& swaySocket, const std::string& waylandDisplay);

} // namespace tavrel::platform
