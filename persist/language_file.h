#pragma once

#include "persist/language_strings.h"
#include "ui/ansi_text.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::persist {

// Language files: one per language in the "language" folder of the program,
// named after the language with the extension ".lng". One text a line, in
// Windows-1252, each line taken whole with its blanks; the line number says
// where the text is used. A complete file has 88 lines; lines 89 to 108 are
// optional (89, the status of a capture that made no file, has no built-in
// text; the later ones have English ones) and later lines are ignored.

inline constexpr int kLanguageLineCount = 88;
inline constexpr std::string_view kFallbackLanguage = "Portugues";

// program folder/language
std::string LanguageFolder(const std::string& programFolder);
// program folder/language/name.lng, joined as text: a name is never a path
// of its own. Where that file is not there but the listing offers name for
// a file whose extension differs in case ("name.LNG"), that file.
std::string LanguageFile(const std::string& programFolder, const std::string& name);

// The help page in a language: language/name.html beside the language's file
// where the program has one, else the Portuguese page every copy of the
// program has, program folder/leiame.html. A name holding "/" is no page.
std::string HelpFile(const std::string& programFolder, const std::string& name);

// The languages in the language folder, in the order the folder lists its
// files: each file's name without its last four characters. Empty when the
// folder is missing.
std::vector<std::string> ListLanguageNames(const std::string& programFolder);

// Replaces texts 1 to 108 by the lines given, in order; where the lines end
// first, the later texts keep their values. Returns how many texts were
// replaced.
int ReadLanguage(ui::AnsiLineReader lines, LanguageStrings& texts);

// Reads a file into the texts: true when all 88 lines were read. Texts of
// lines the file does not have are the built-in ones (empty, as before any
// language was loaded; for lines 90 to 108, which files written before them
// lack, the English texts), whatever language was loaded before. A file that
// cannot be read changes nothing and gives false.
bool LoadLanguage(const std::filesystem::path& file, LanguageStrings& texts);

// The language that startup takes after the configuration was read.
struct LanguageChoice {
    enum class Outcome {
        KeepConfigured, // no language file at all: nothing to select
        Select,         // select name in the list
        NotFound,       // neither the configured language nor the fallback has a file
    };
    Outcome outcome = Outcome::KeepConfigured;
    std::string name;
};
// The configured language when its file exists, otherwise the fallback
// language when its file does, otherwise NotFound; KeepConfigured while the
// language list is empty.
LanguageChoice ChooseStartupLanguage(const std::string& programFolder,
                                     const std::string& configured, bool listHasEntries);

} // namespace tavrel::persist
