#pragma once

#include "platform/window_system.h"

#include <memory>

namespace tavrel::platform {

// A window system the program has no code of its own for (Wayland, the
// toolkit's offscreen platform): only what the toolkit offers. No exact
// pointer positions; pending events run, but nothing is waited for beyond
// them.
std::unique_ptr<WindowSystem> MakeGenericWindowSystem();

} // namespace tavrel::platform
