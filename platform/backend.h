#pragma once

#include "platform/display.h"
#include "platform/key_source.h"
#include "platform/screen_outline.h"
#include "platform/tray_manager_watch.h"

#include <functional>
#include <memory>

namespace tavrel::platform {

// Everything the program asks of the desktop, made for one kind of it (see
// platform/loader.h).
struct Backend {
    // Never null; its abilities() are the desktop's. Where the desktop
    // cannot be read, the null display, on which captures fail, saying so.
    std::unique_ptr<Display> display;
    // Null where the display's abilities().keys is None.
    std::function<std::unique_ptr<KeySource>()> openKeys;
    // Null where no outline can be shown over the live desktop.
    std::function<std::unique_ptr<ScreenOutline>()> connectOutline;
    // Null where the desktop has no XEmbed tray (Wayland).
    std::function<std::unique_ptr<TrayManagerWatch>()> watchTrayManager;
};

} // namespace tavrel::platform
