/*
 * Reads and writes the line-numbered option file. kConfigLines pairs each line with its kind and
 * the Settings member it maps to. ReadConfig walks that table, turns each line's text into a
 * ConfigValue with ParseValue and hands it to a ConfigTarget. FormatConfig walks the same table to
 * write the members out, and SaveConfigBytes replaces the file in one step. ConfigFilePath picks
 * between the program folder and the user's configuration folder, and SettingsConfigTarget fills a
 * Settings record, checking list texts against the option lists.
 */
#include "persist/config_file.h"

#include "capture/option_lists.h"
#include "persist/file_exists.h"
#include "persist/program_placement.h"
#include "persist/user_folders.h"
#include "ui/numbers.h"
#include "ui/program_info.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <unistd.h>

namespace tavrel::persist {

using capture::Settings;
using Kind = ConfigKind;
using Field = ConfigField;

// Entries must stay in field order: LineOf finds a line at index field minus 2, and reading and
// writing both walk the array front to back, so entry n minus 2 describes file line n.
const std::array<ConfigLine, kConfigLineCount - 1> kConfigLines = {{
    {Field::OutputDir, Kind::Text, &Settings::outputDir},
    {Field::StandardHotkey, Kind::ListEntry, &Settings::standardHotkey},
    {Field::RegionHotkey, Kind::ListEntry, &Settings::regionHotkey},
    {Field::ItemHotkey, Kind::ListEntry, &Settings::itemHotkey},
    {Field::Format, Kind::ListEntry, &Settings::format},
    {Field::JpegQuality, Kind::Text, &Settings::jpegQuality},
    {Field::NameTemplate, Kind::Text, &Settings::nameTemplate},
    {Field::StartNumber, Kind::Text, &Settings::startNumber},
    {Field::StampDateTime, Kind::CheckState, &Settings::stampDateTime},
    {Field::Width, Kind::Size, &Settings::width},
    {Field::Height, Kind::Size, &Settings::height},
    {Field::ActiveWindowOnly, Kind::CheckState, &Settings::activeWindowOnly},
    {Field::Percent, Kind::Text, &Settings::percent},
    {Field::ResizeAbsolute, Kind::OptionState, &Settings::resizeAbsolute},
    {Field::ResizeRelative, Kind::OptionState, &Settings::resizeRelative},
    {Field::Filter, Kind::ListEntry, &Settings::filter},
    {Field::ResizeStandard, Kind::CheckState, &Settings::resizeStandard},
    {Field::ResizeRegion, Kind::CheckState, &Settings::resizeRegion},
    {Field::ResizeItem, Kind::CheckState, &Settings::resizeItem},
    {Field::Beep, Kind::CheckState, &Settings::beep},
    {Field::Language, Kind::Language, &Settings::language},
    {Field::AutoCapture, Kind::CheckState, &Settings::autoCapture},
    {Field::AutoSeconds, Kind::Text, &Settings::autoSeconds},
    {Field::Theme, Kind::Theme, &Settings::theme},
    {Field::StartWithSession, Kind::CheckState, &Settings::startWithWindows},
    {Field::StartInTray, Kind::CheckState, &Settings::startInTray},
    {Field::StandardMonitors, Kind::Monitors, &Settings::standardMonitors},
    {Field::CopyToClipboard, Kind::CheckState, &Settings::copyToClipboard},
    {Field::DrawPointer, Kind::CheckState, &Settings::drawPointer},
    {Field::NotifyWhenHidden, Kind::CheckState, &Settings::notifyWhenHidden},
}};

namespace {

// What a theme line reads as when the named theme has no file in the theme folder.
constexpr std::string_view kDefaultTheme = "Default";

// A value for a failure message: quoted, and cut short where a line of a
// damaged file is long enough to flood a message box.
std::string Quoted(std::string_view value) {
    // A 50-character value, for example, shows as its first 40 characters followed by "...", all
    // inside quotes.
    constexpr std::size_t kLongest = 40;
    std::string text = "\"";
    if (value.size() > kLongest) {
        text += value.substr(0, kLongest);
        text += "...";
    } else {
        text += value;
    }
    return text + "\"";
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Lengths are compared first, so std::equal never reads past b; each byte goes to std::tolower
    // through unsigned char, so bytes above 127 never reach it as negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// What ParseValue gives: a value when the text is acceptable, otherwise no value and a refusal
// that already quotes the text.
struct Parsed {
    std::optional<ConfigValue> value;
    std::string refusal;
};

Parsed Refused(std::string refusal) {
    return {std::nullopt, std::move(refusal)};
}

// Turns one line's text into the value its kind puts on a control. Text, ListEntry and Language
// pass through unchanged, the numeric kinds must parse as 16-bit integers within their range, and
// OptionState also takes True or False in any letter case. Only Theme looks beyond the text
// itself, at the theme folder.
Parsed ParseValue(ConfigKind kind, std::string_view text, const ConfigReadContext& context) {
    switch (kind) {
    case Kind::Text:
    case Kind::ListEntry:
    case Kind::Language:
        return {std::string(text), {}};
    case Kind::Theme: {
        const std::string name(text);
        // Built as a string: a name that is itself a path must not replace the
        // theme folder the way std::filesystem's "/" would let it.
        if (FileExists(context.themeFolder + "/" + name + ".txt")) {
            return {name, {}};
        }
        return {std::string(kDefaultTheme), {}};
    }
    case Kind::Size: {
        const auto size = ui::ParseInt16(text, context.decimalSeparator);
        if (!size) {
            return Refused(Quoted(text) + " is not a whole number from -32768 to 32767");
        }
        return {std::to_string(*size), {}};
    }
    case Kind::CheckState: {
        const auto state = ui::ParseInt16(text, context.decimalSeparator);
        if (!state || *state < capture::kClear || *state > capture::kGreyed) {
            return Refused(Quoted(text) + " is not a check box state (0, 1 or 2)");
        }
        return {static_cast<int>(*state), {}};
    }
    case Kind::Monitors: {
        const auto choice = ui::ParseInt16(text, context.decimalSeparator);
        if (!choice || *choice < capture::kPrimaryMonitor || *choice > capture::kAllMonitors) {
            return Refused(Quoted(text) + " is not a choice of monitors (0, 1 or 2)");
        }
        return {static_cast<int>(*choice), {}};
    }
    case Kind::OptionState: {
        if (EqualsIgnoringCase(text, "True")) {
            return {true, {}};
        }
        if (EqualsIgnoringCase(text, "False")) {
            return {false, {}};
        }
        // Any number that parses is true unless it equals 0, so "0" reads as false and "2" as
        // true.
        if (const auto number = ui::ParseNumber(text, context.decimalSeparator)) {
            return {*number != 0.0, {}};
        }
        return Refused(Quoted(text) + " is neither True, False nor a number");
    }
    }
    // Reached only by a kind outside the enum's named values, since every case above returns.
    return Refused("unknown kind of line");
}

ConfigLoadResult Failed(int line, std::string reason) {
    return {ConfigLoadResult::Outcome::Failed, line, std::move(reason)};
}

const ConfigLine& LineOf(ConfigField field) {
    // Field numbers start at 2, the file's second line, so OutputDir (2) is index 0 and
    // NotifyWhenHidden (31) is index 29.
    return kConfigLines[static_cast<std::size_t>(static_cast<int>(field) - 2)];
}

template <std::size_t N>
bool IsEntry(const std::array<std::string_view, N>& entries, const std::string& text) {
    // An exact, case-sensitive match against the list's entries.
    return std::find(entries.begin(), entries.end(), text) != entries.end();
}

} // namespace

ConfigValue DefaultValue(const ConfigLine& line) {
    // Built once, on the first call, from Settings' own initial values. The visitor reads the
    // line's member from it, and the member's type picks the string, int or bool alternative.
    static const capture::Settings defaults;
    return std::visit([](auto member) { return ConfigValue(defaults.*member); }, line.value);
}

namespace {

// A text field's value is kept as it is: blanks at either end are part of a
// folder's or a file's name (reading "~/Shots " as "~/Shots" would move the
// captures). Numbers and list entries read with blanks around them as well.
std::string_view ValueText(const ConfigLine& line, std::string_view text) {
    return line.kind == Kind::Text ? text : ui::TrimBlanks(text);
}

} // namespace

// Each line is read just before it is applied, and reading stops after the table's 30 entries, so
// any further lines are never read. The first required line that fails ends the read, and the
// target keeps every line applied before it.
ConfigLoadResult ReadConfig(ui::AnsiLineReader lines, const ConfigReadContext& context,
                            ConfigTarget& target) {
    const auto header = lines.next();
    if (!header) {
        return Failed(1, "the file is empty");
    }
    if (ui::TrimBlanks(*header) != kConfigHeader) {
        // A file of another version: only the destination is taken over,
        // and the next save replaces the file in this format.
        const std::string refusal = target.apply(LineOf(Field::OutputDir), context.homeDrive);
        if (!refusal.empty()) {
            return Failed(1, Quoted(context.homeDrive) + " " + refusal);
        }
        return {ConfigLoadResult::Outcome::ForeignHeader, 0, {}};
    }
    for (const ConfigLine& line : kConfigLines) {
        const auto text = lines.next();
        if (line.optional()) {
            // Missing, unreadable or refused, the line takes its default: the
            // control may hold another value already.
            std::optional<ConfigValue> value;
            if (text) {
                value = ParseValue(line.kind, ValueText(line, *text), context).value;
            }
            // If the target also refuses the default, that refusal is dropped and reading goes on
            // with the next line.
            if (!value || !target.apply(line, *value).empty()) {
                (void)target.apply(line, DefaultValue(line));
            }
            continue;
        }
        if (!text) {
            return Failed(line.number(), "the file ends before this line");
        }
        // ParseValue's refusal already quotes the text, but the target's does not, so the target's
        // refusal gets the quoted value put in front of it below.
        Parsed parsed = ParseValue(line.kind, ValueText(line, *text), context);
        if (!parsed.value) {
            return Failed(line.number(), std::move(parsed.refusal));
        }
        const std::string refusal = target.apply(line, *parsed.value);
        if (!refusal.empty()) {
            return Failed(line.number(), Quoted(ValueText(line, *text)) + " " + refusal);
        }
    }
    return {ConfigLoadResult::Outcome::Loaded, 0, {}};
}

ConfigLoadResult LoadConfigFile(const std::filesystem::path& file, const ConfigReadContext& context,
                                ConfigTarget& target) {
    if (!FileExists(file)) {
        // The default result is NoFile, and no line is applied.
        return {};
    }
    ui::AnsiFileLines contents = ui::ReadAnsiFile(file);
    if (!contents.ok()) {
        return Failed(1, std::move(contents.error));
    }
    return ReadConfig(std::move(contents.lines), context, target);
}

// Writes the header, then one line per table entry: text members as text, state members as
// integers and option members as booleans, each formatted by the writer.
std::string FormatConfig(const capture::Settings& settings) {
    ui::AnsiTextWriter writer;
    writer.writeText(kConfigHeader);
    for (const ConfigLine& line : kConfigLines) {
        std::visit(
            [&](auto member) {
                using Member = decltype(member);
                if constexpr (std::is_same_v<Member, SettingsText>) {
                    writer.writeText(settings.*member);
                } else if constexpr (std::is_same_v<Member, SettingsState>) {
                    writer.writeInteger(settings.*member);
                } else {
                    writer.writeBoolean(settings.*member);
                }
            },
            line.value);
    }
    return writer.bytes();
}

ui::FileStatus SaveConfigFile(const std::filesystem::path& file,
                              const capture::Settings& settings) {
    return SaveConfigBytes(file, FormatConfig(settings));
}

ui::FileStatus SaveConfigBytes(const std::filesystem::path& file, std::string_view bytes) {
    // A bare file name has no parent, so no folder is created and the write goes to the current
    // folder.
    if (file.has_parent_path()) {
        // The user's configuration folder may not exist yet; a failure here
        // shows in the write that follows.
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    ui::FileStatus status = ui::WriteFileAtomically(file, bytes);
    if (status.readOnly) {
        // Every change of an option comes here; the user hears of a kept
        // file once a run, not once a change.
        static std::mutex mutex;
        // The paths already reported in this run. The set is shared by every call, so the mutex
        // keeps concurrent saves from changing it at the same time.
        static std::set<std::filesystem::path> told;
        const std::lock_guard lock(mutex);
        // insert reports true only for a path not yet in the set, so each read-only path is
        // printed once per run.
        if (told.insert(file).second) {
            std::fprintf(stderr,
                         "tavrel-screenshot: %s is read-only, so the options are not saved in "
                         "it\n",
                         file.c_str());
        }
    }
    // The status is returned unchanged, readOnly included, so callers see it on every save even
    // when nothing is printed.
    return status;
}

// Each member type takes its matching alternative. std::get throws std::bad_variant_access when
// the value holds another alternative, so values must come from ParseValue or DefaultValue for the
// same line. Only the hotkey, format and filter lines are checked against lists; every other text,
// state and option is taken as it comes.
std::string SettingsConfigTarget::apply(const ConfigLine& line, const ConfigValue& value) {
    bool isEntry = true;
    std::visit(
        [&](auto member) {
            using Member = decltype(member);
            if constexpr (std::is_same_v<Member, SettingsText>) {
                const std::string& text = std::get<std::string>(value);
                switch (line.field) {
                case Field::StandardHotkey:
                case Field::RegionHotkey:
                case Field::ItemHotkey:
                    isEntry = IsEntry(capture::kHotkeyNames, text);
                    break;
                case Field::Format:
                    isEntry = IsEntry(capture::kFormats, text);
                    break;
                case Field::Filter:
                    isEntry = IsEntry(capture::kFilters, text);
                    break;
                default:
                    break;
                }
                // A refused text leaves the member as it was.
                if (isEntry) {
                    settings.*member = text;
                }
            } else if constexpr (std::is_same_v<Member, SettingsState>) {
                settings.*member = std::get<int>(value);
            } else {
                settings.*member = std::get<bool>(value);
            }
        },
        line.value);
    return isEntry ? std::string() : "is not an entry of its list";
}

std::filesystem::path ChooseConfigFile(const std::string& programFolder, bool inProgramFolder,
                                       const std::filesystem::path& userConfigFolder) {
    if (inProgramFolder) {
        // For example, the program folder "/opt/shot" gives "/opt/shot/config.ini".
        return std::filesystem::path(programFolder) / kConfigFileName;
    }
    return userConfigFolder / "tavrel-screenshot" / kConfigFileName;
}

std::filesystem::path ConfigFilePath() {
    // With no program folder known, the current folder "." is tested and used instead.
    const std::string folder = ui::ProgramFolder().value_or(".");
    // Writability is tested with access and W_OK, which checks the real user's rights; both facts
    // go to KeepsConfigInProgramFolder, which makes the choice.
    const bool inProgramFolder =
        KeepsConfigInProgramFolder(IsInstalledCopy(folder), ::access(folder.c_str(), W_OK) == 0);
    return ChooseConfigFile(folder, inProgramFolder, UserConfigFolder());
}

} // namespace tavrel::persist
