// Feeds arbitrary bytes to the configuration reader. Whatever it accepts must
// write back as a file that reads the same again.
#include "persist/config_file.h"
#include "persist/language_strings.h"
#include "persist/startup_failure.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrel;
    // The same context serves the first read and the re-read, so both interpret paths alike.
    const persist::ConfigReadContext context{"/home/fuzz", "/nonexistent/theme", "."};
    persist::SettingsConfigTarget target;
    const persist::ConfigLoadResult result = persist::ReadConfig(
        ui::AnsiLineReader(std::string(reinterpret_cast<const char*>(data), size)), context,
        target);
    if (!result.ok()) {
        // A failure must name a line within the configuration's 1-to-kConfigLineCount lines.
        if (result.failedLine < 1 || result.failedLine > persist::kConfigLineCount) {
            std::abort();
        }
        (void)persist::ConfigFailureMessage(persist::LanguageStrings{}, "/fuzz/config.ini", result);
        return 0;
    }
    // Accepted settings must survive a round trip: written out, read again as Loaded, and written
    // identically, so the written form is a fixed point of the reader.
    const std::string written = persist::FormatConfig(target.settings);
    persist::SettingsConfigTarget again;
    const persist::ConfigLoadResult reread =
        persist::ReadConfig(ui::AnsiLineReader(written), context, again);
    if (reread.outcome != persist::ConfigLoadResult::Outcome::Loaded ||
        persist::FormatConfig(again.settings) != written) {
        std::abort();
    }
    return 0;
}
