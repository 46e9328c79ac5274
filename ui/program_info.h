#pragma once

#include <string>

namespace tavrel::ui {

struct Version {
    int major = 0;
    int minor = 0;
    int revision = 0;
};

// The version the program was built as (1, 2, 34).
Version ProgramVersion();

} // namespace tavrel::ui
