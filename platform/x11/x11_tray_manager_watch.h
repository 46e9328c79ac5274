#pragma once

#include "platform/tray_manager_watch.h"

#include <memory>
#include <string>

namespace tavrel::platform {

// Watches the tray of the default screen of the display named by DISPLAY (or
// the given name). Null when the display cannot be reached.
std::unique_ptr<TrayManagerWatch> WatchTrayManager(const std::string& name = {});

} // namespace tavrel::platform
