#include "platform/null/null_backend.h"

#include "platform/null/null_display.h"

namespace tavrel::platform {

// Holds only a NullDisplay without abilities; the Backend's other members keep their defaults.
Backend MakeNullBackend() {
    Backend backend;
    backend.display = std::make_unique<NullDisplay>();
    return backend;
}

} // namespace tavrel::platform
