#include "platform/null/null_display.h"

namespace tavrel::platform {

std::unique_ptr<Display> OrNullDisplay(std::unique_ptr<Display> display) {
    if (display) {
        return display;
    }
    return std::make_unique<NullDisplay>();
}

} // namespace tavrel::platform
