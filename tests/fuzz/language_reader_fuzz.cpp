// Feeds arbitrary bytes to the language reader: every text it keeps is one
// whole line, and no more texts than a language has are replaced.
#include "persist/language_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel;
    persist::LanguageStrings texts;
    const int count = persist::ReadLanguage(
        ui::AnsiLineReader(std::string(reinterpret_cast<const char*>(data), size)), texts);
    if (count < 0 || count > persist::LanguageStrings::kLineCount) {
        std::abort();
    }
    for (int line = 1; line <= persist::LanguageStrings::kLineCount; ++line) {
        if (texts.line(line).find_first_of("\r\n") != std::string::npos ||
            (line > count && !texts.line(line).empty())) {
            std::abort();
        }
    }
    return 0;
}
