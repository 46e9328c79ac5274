/*
 * Finds, lists and loads the program's language files and picks the language used at start-up.
 * Every path is built under the program folder's "language" subfolder, and LanguageFile and
 * HelpFile go through ui::ListedFile so that a name taken from the folder listing finds its file.
 * LoadLanguage reads lines through ReadLanguage into a fresh LanguageStrings, fills the later
 * lines the file left empty from built-in English texts with AddLaterLines, and only then replaces
 * the caller's texts. ChooseStartupLanguage uses FileExists to choose between the configured
 * language, the fallback language, or none.
 */
#include "persist/language_file.h"

#include "persist/file_exists.h"
#include "ui/directory_listing.h"

namespace tavrel::persist {
namespace {
constexpr std::string_view kExtension = ".lng";

// What a file written before these lines existed shows for them.
void AddLaterLines(LanguageStrings& texts) {
    static constexpr std::pair<int, const char*> kBuiltIn[] = {
        {line::kKeysBoundByDesktop, "Under sway these keys are bound for as long as the program "
                                    "runs: the program with the focus does not get them."},
        {line::kKeysNotWatched,
         "This desktop lets no program watch keys. In its keyboard settings, bind a key to the "
         "command tavrel-screenshot --capture standard (or region, or item)."},
        {line::kNoWindowPicking, "This desktop does not tell programs where windows are, so no "
                                 "window can be picked here."},
        {line::kWholeScreenOnly, "For standard captures: this desktop does not tell which window "
                                 "is active, so the whole screen is saved."},
        {line::kMonitorsLabel, "Standard capture of:"},
        {line::kPrimaryMonitor, "primary monitor"},
        {line::kMonitorUnderPointer, "monitor under the pointer"},
        {line::kAllMonitors, "all monitors"},
        {line::kCopyToClipboard, "Copy to the clipboard"},
        {line::kShowPointer, "Show the pointer"},
        {line::kNotifyWhenHidden, "Notify after each capture while hidden"},
        {line::kMonitorsHint, "Which monitors a standard capture takes: the primary one, the one "
                              "under the pointer, or all."},
        {line::kClipboardHint,
         "After each capture the saved picture is also put on the clipboard, ready to paste."},
        {line::kPointerHint, "Draws the mouse pointer into the picture where it was."},
        {line::kNotifyHint, "While the window is hidden in the notification area, a notice "
                            "follows each capture."},
        {line::kCaptureSaved, "Capture saved"},
        {line::kOpenFolder, "Open folder"},
        {line::kClipboardNeedsFocus, "Here the clipboard takes a picture only while the window "
                                     "has the focus: hidden, it is not copied."},
        {line::kOpenCapture, "Open picture"},
    };
    for (const auto& [number, text] : kBuiltIn) {
        // Only empty texts are filled. A file that gives a line keeps its own text, while an empty
        // line in the file also receives the English text.
        if (texts.line(number).empty()) {
            texts.setLine(number, text);
        }
    }
}
} // namespace

std::string LanguageFolder(const std::string& programFolder) {
    return programFolder + "/language";
}

std::string LanguageFile(const std::string& programFolder, const std::string& name) {
    return ui::ListedFile(LanguageFolder(programFolder), name, kExtension).string();
}

std::string HelpFile(const std::string& programFolder, const std::string& name) {
    // The empty name and any name holding "/" skip the lookup and go straight to the program
    // folder's page.
    if (!name.empty() && name.find('/') == std::string::npos) {
        const std::filesystem::path page =
            ui::ListedFile(LanguageFolder(programFolder), name, ".html");
        // The error_code form turns a failed check into "no page" rather than an exception. A
        // folder named name.html also falls through.
        if (std::error_code error; std::filesystem::is_regular_file(page, error)) {
            return page.string();
        }
    }
    return programFolder + "/leiame.html";
}

std::vector<std::string> ListLanguageNames(const std::string& programFolder) {
    ui::DirectoryListing listing = ui::ListFiles(LanguageFolder(programFolder), "*.lng");
    std::vector<std::string> names;
    names.reserve(listing.names.size());
    for (std::string& file : listing.names) {
        // Each listed name matched "*.lng", so cutting four characters turns "English.lng" into
        // "English".
        file.resize(file.size() - kExtension.size());
        names.push_back(std::move(file));
    }
    return names;
}

int ReadLanguage(ui::AnsiLineReader lines, LanguageStrings& texts) {
    int count = 0;
    // This stops at 108 lines, so any further lines of the file stay unread. count doubles as the
    // line number written, starting from 1.
    while (count < LanguageStrings::kLineCount) {
        auto text = lines.next();
        if (!text) {
            break;
        }
        ++count;
        texts.setLine(count, std::move(*text));
    }
    return count;
}

bool LoadLanguage(const std::filesystem::path& file, LanguageStrings& texts) {
    ui::AnsiFileLines contents = ui::ReadAnsiFile(file);
    if (!contents.ok()) {
        return false;
    }
    // Texts start from the built-in ones, not from the language loaded
    // before: a language shows the same whether chosen at start-up or later,
    // and a file without the optional failure line does not show another
    // language's failure text.
    LanguageStrings loaded;
    const int count = ReadLanguage(std::move(contents.lines), loaded);
    AddLaterLines(loaded);
    texts = std::move(loaded);
    // The texts are replaced even when the file is short. A 50-line file installs its 50 texts
    // plus the built-in ones and still returns false.
    return count >= kLanguageLineCount;
}

LanguageChoice ChooseStartupLanguage(const std::string& programFolder,
                                     const std::string& configured, bool listHasEntries) {
    using Outcome = LanguageChoice::Outcome;
    // An empty list offers nothing to select, so no file is checked and the configured name is
    // passed back unchanged.
    if (!listHasEntries) {
        return {Outcome::KeepConfigured, configured};
    }
    // The configured name is tried first. For example, configured "English" with no English file
    // but a "Portugues" file selects "Portugues".
    if (FileExists(LanguageFile(programFolder, configured))) {
        return {Outcome::Select, configured};
    }
    const std::string fallback(kFallbackLanguage);
    if (FileExists(LanguageFile(programFolder, fallback))) {
        return {Outcome::Select, fallback};
    }
    // NotFound carries an empty name.
    return {Outcome::NotFound, {}};
}

} // namespace tavrel::persist
