/*
 * Builds the message shown when start-up stops at a configuration line that cannot be read. The
 * title and text come from the loaded language, and each empty one is replaced by a built-in text.
 */
#include "persist/startup_failure.h"

#include "persist/language_strings.h"

namespace tavrel::persist {

FailureMessage ConfigFailureMessage(const LanguageStrings& texts,
                                    const std::filesystem::path& configFile,
                                    const ConfigLoadResult& failure) {
    FailureMessage message{texts.line(line::kMessageTitle), texts.line(line::kStartupFailed)};
    if (message.title.empty()) {
        message.title = "Tavrel Screenshot";
    }
    if (message.text.empty()) {
        const std::string number = std::to_string(failure.failedLine);
        const std::string file = configFile.string();
        message.text = "Não foi possível ler a linha " + number + " do arquivo de configuração " +
                       file + ".\nCannot read line " + number + " of the configuration file " +
                       file + ": " + failure.reason + ".";
    }
    return message;
}

} // namespace tavrel::persist
