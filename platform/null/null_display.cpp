/*
 * Gives the null display its abilities. By default it has none. When it stands in for a desktop,
 * it takes only that desktop's clipboard, press-and-release and key abilities.
 */
#include "platform/null/null_display.h"

namespace tavrel::platform {

NullDisplay::NullDisplay()
    : abilities_{.readsScreen = false,
                 .tracksPointer = false,
                 .listsWindows = false,
                 .knowsActiveWindow = false,
                 .copiesPointer = false,
                 .monitorsInDevicePixels = false,
                 .clipboardWhileHidden = false,
                 .pressAndReleaseApart = false,
                 .keys = KeyAccess::None} {}

// Delegating first starts every field at false or None, so only the three copied fields differ
// from the default.
NullDisplay::NullDisplay(const Abilities& desktop) : NullDisplay() {
    abilities_.clipboardWhileHidden = desktop.clipboardWhileHidden;
    abilities_.pressAndReleaseApart = desktop.pressAndReleaseApart;
    abilities_.keys = desktop.keys;
}

std::unique_ptr<Display> OrNullDisplay(std::unique_ptr<Display> display, const Abilities& desktop) {
    // A display that exists is passed through unchanged.
    if (display) {
        return display;
    }
    return std::make_unique<NullDisplay>(desktop);
}

} // namespace tavrel::platform
