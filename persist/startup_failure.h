#pragma once

#include "persist/config_file.h"

#include <filesystem>
#include <string>

namespace tavrel::persist {

class LanguageStrings;

struct FailureMessage {
    std::string title;
    std::string text;
};

// The message that ends a start which failed: the loaded language's title
// and text (lines 80 and 81). The configuration is read before any language,
// so those lines are still empty then; each empty one is replaced by a
// built-in text, in Portuguese and English, that names the configuration
// file, the line that could not be read and why, so that the user learns
// what to repair instead of facing an empty box.
FailureMessage ConfigFailureMessage(const LanguageStrings& texts,
                                    const std::filesystem::path& configFile,
                                    const ConfigLoadResult& failure);

} // namespace tavrel::persist
