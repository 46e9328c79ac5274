#pragma once

#include "platform/window_system.h"

#include <memory>

namespace tavrel::platform {

// The toolkit's X11 platform: its own X connection tells exact pointer
// positions, is waited on for the server to carry out its requests, and
// watches the window manager take a hidden window's frame away. Where the
// toolkit has no X connection it does only what the toolkit offers.
std::unique_ptr<WindowSystem> MakeX11WindowSystem();

} // namespace tavrel::platform
