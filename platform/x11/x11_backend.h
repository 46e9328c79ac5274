#pragma once

#include "platform/backend.h"

#include <string>

namespace tavrel::platform {

// The X11 desktop named by DISPLAY (or the given name). Its display is the
// null display when the server cannot be reached.
Backend MakeX11Backend(const std::string& name = {});

} // namespace tavrel::platform
