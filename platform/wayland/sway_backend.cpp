/*
 * Builds the sway backend: a display that pairs sway's IPC with screen copying and falls back to
 * the null display if either fails, plus an opener for key sources.
 */
#include "platform/wayland/sway_backend.h"

#include "platform/null/null_display.h"
#include "platform/wayland/sway_display.h"
#include "platform/wayland/sway_key_source.h"

namespace tavrel::platform {

Backend MakeSwayBackend(const std::string& swaySocket, const std::string& waylandDisplay) {
    Backend backend;
    backend.display =
        OrNullDisplay(SwayDisplay::Connect(swaySocket, waylandDisplay), kSwayAbilities);
    // The socket path is captured by value, so keys can be opened any time after this function
    // returns, with a new connection on each call.
    backend.openKeys = [swaySocket]() -> std::unique_ptr<KeySource> {
        return SwayKeySource::Connect(swaySocket);
    };
    return backend;
}

} // namespace tavrel::platform
