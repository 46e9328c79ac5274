#pragma once

#include "platform/backend.h"

namespace tavrel::platform {

// No desktop at all: the null display, no keys, no outline, no tray watch.
Backend MakeNullBackend();

} // namespace tavrel::platform
