#pragma once

#include "capture/settings.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace tavrel::capture {

// The file a capture is written to: the destination folder, "/", the name
// template without NUL bytes and with every "#" replaced by the counter, the
// optional time and date stamp (" - 14-35-07 25-12-2008" in a locale with
// those formats) and the format's extension in lower case.
std::string CaptureFileName(const Settings& settings, std::int16_t counter, const std::tm& now);

// The extension of the chosen format: its name in lower case.
std::string FormatExtension(const Settings& settings);

struct ChosenName {
    std::string path;
    std::int16_t counter = 0; // the number the name carries
};

// The name for the next capture, such that no earlier capture is replaced: a
// template with "#" moves on from the counter to the first number whose name
// is free; a template without "#" names one file that each capture replaces.
// None when every number up to 32767 is taken.
std::optional<ChosenName> ChooseCaptureName(const Settings& settings, std::int16_t counter,
                                            const std::tm& now,
                                            const std::function<bool(const std::string&)>& exists);

} // namespace tavrel::capture
