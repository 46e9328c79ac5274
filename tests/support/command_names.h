#pragma once

#include "platform/key_source.h"

#include <string>

namespace tavrel::test {

// A command as the key tests list what fired.
inline std::string CommandName(platform::Command command) {
    switch (command) {
    case platform::Command::StandardCapture:
        return "standard";
    case platform::Command::ToggleAuto:
        return "toggle-auto";
    case platform::Command::RegionCapture:
        return "region";
    case platform::Command::ItemCapture:
        return "item";
    }
    return "?";
}

} // namespace tavrel::test
