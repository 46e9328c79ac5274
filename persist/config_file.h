#pragma once

#include "capture/settings.h"
#include "ui/ansi_text.h"
#include "ui/file_io.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace tavrel::persist {

// The configuration file: a header line and 30 option values, one a line, in
// Windows-1252 with CR LF. A value's meaning is its line number; there are no
// keys. The values are the controls' own: read straight into the controls of
// the main window, so that their rules and change handlers run, and written
// straight from them.

inline constexpr std::string_view kConfigHeader = "TVR-V1.7";
inline constexpr std::string_view kConfigFileName = "config.ini";
inline constexpr int kConfigLineCount = 31;
// The last line of files written before lines 28 to 31 existed. Those later
// lines are each optional: one that is missing, unreadable or refused takes
// its default, so that such a file, or a later line gone wrong, never keeps
// the program from starting.
inline constexpr int kOlderConfigLineCount = 27;

// The options in file order; each one's value is its line number.
enum class ConfigField {
    OutputDir = 2,
    StandardHotkey,
    RegionHotkey,
    ItemHotkey,
    Format,
    JpegQuality,
    NameTemplate,
    StartNumber,
    StampDateTime,
    Width,
    Height,
    ActiveWindowOnly,
    Percent,
    ResizeAbsolute,
    ResizeRelative,
    Filter,
    ResizeStandard,
    ResizeRegion,
    ResizeItem,
    Beep,
    Language,
    AutoCapture,
    AutoSeconds,
    Theme,
    StartWithSession,
    StartInTray,
    StandardMonitors,
    CopyToClipboard,
    DrawPointer,
    NotifyWhenHidden,
};

// How a line is read and written.
enum class ConfigKind {
    Text,        // a text field's text as it stands
    ListEntry,   // the text of an entry of a list; a list takes nothing else
    Size,        // a text field's text, read back as a 16-bit integer ("0800" gives "800")
    CheckState,  // 0 clear, 1 checked, 2 greyed
    OptionState, // "True" or "False"; on reading any letter case, or a number (0 is false)
    Language,    // the chosen language's name, held outside the controls
    Theme,       // a theme's name; one whose file is missing reads as "Default"
    Monitors,    // a capture::MonitorChoice: 0, 1 or 2
};

using SettingsText = std::string capture::Settings::*;
using SettingsState = int capture::Settings::*;
using SettingsOption = bool capture::Settings::*;

struct ConfigLine {
    ConfigField field;
    ConfigKind kind;
    std::variant<SettingsText, SettingsState, SettingsOption> value; // where Settings holds it
    int number() const { return static_cast<int>(field); }
    bool optional() const { return number() > kOlderConfigLineCount; }
};

// Lines 2 to 31 in file order: the one description that reading and writing
// both follow.
extern const std::array<ConfigLine, kConfigLineCount - 1> kConfigLines;

// A value as it goes onto its control: a text (Text, ListEntry, Size,
// Language, Theme), a check state (CheckState), a monitor choice (Monitors)
// or an option's value (OptionState).
using ConfigValue = std::variant<std::string, int, bool>;

// The value a Settings record holds before any file was read, for a line.
ConfigValue DefaultValue(const ConfigLine& line);

// Where reading puts the values: the main window's controls, or a Settings
// record. apply runs once per line, in file order, before the next line is
// read, so every value meets the values already applied.
class ConfigTarget {
  public:
    virtual ~ConfigTarget() = default;
    // Puts one value on its control. Returns why the control refused it, to
    // follow the quoted value in a message ("is not an entry of its list"),
    // or an empty text when it took the value.
    virtual std::string apply(const ConfigLine& line, const ConfigValue& value) = 0;
};

struct ConfigReadContext {
    // What the destination becomes when the header is foreign: the home
    // folder, standing for the drive letter such a file names.
    std::string homeDrive;
    // The folder of the theme files, for the test of line 25.
    std::string themeFolder;
    // The locale's decimal separator, for the numbers of the file.
    std::string decimalSeparator = ".";
};

struct ConfigLoadResult {
    enum class Outcome {
        NoFile,        // nothing read: every control keeps its value
        ForeignHeader, // only the destination changed, to the home folder
        Loaded,        // all 30 values applied, optional ones perhaps as defaults
        Failed,        // the lines before failedLine were applied
    };
    Outcome outcome = Outcome::NoFile;
    int failedLine = 0; // 1 to 27 when Failed
    std::string reason; // when Failed: what was wrong with that line, in English
    bool ok() const { return outcome != Outcome::Failed; }
};

// Reads the lines of a configuration into the target. Blanks (spaces and tabs)
// around every line but a text field's (Text) are ignored; the header must
// then be exactly kConfigHeader, letter case included. A text field's value
// is the line as it stands, without its line end. Lines after the 31st are
// ignored. A file that ends before line 27 fails at the first missing line;
// an optional line (28 to 31) that is missing or wrong gets its default
// applied instead.
ConfigLoadResult ReadConfig(ui::AnsiLineReader lines, const ConfigReadContext& context,
                            ConfigTarget& target);

// ReadConfig of a file. A missing file is no failure (NoFile); one that exists
// but cannot be read fails at line 1.
ConfigLoadResult LoadConfigFile(const std::filesystem::path& file, const ConfigReadContext& context,
                                ConfigTarget& target);

// The 31 lines of the settings as the file holds them: CR LF after each,
// Windows-1252 bytes.
std::string FormatConfig(const capture::Settings& settings);

// Replaces the file with FormatConfig in one step: a failure (a full disk, a
// folder that cannot be written) leaves the former file whole. Creates the
// folder when it is missing. A file that is a link is written through to the
// file it names; a read-only file is left alone (readOnly, see
// WriteFileAtomically), which is told on standard error the first time only.
[[nodiscard]] ui::FileStatus SaveConfigFile(const std::filesystem::path& file,
                                            const capture::Settings& settings);
// SaveConfigFile of bytes that FormatConfig made.
[[nodiscard]] ui::FileStatus SaveConfigBytes(const std::filesystem::path& file,
                                             std::string_view bytes);

// A ConfigTarget that fills a Settings record, refusing list texts that are
// not entries of the option lists. It knows no rules between values (such as
// the distinct hotkeys), which live in the window's controls.
class SettingsConfigTarget : public ConfigTarget {
  public:
    std::string apply(const ConfigLine& line, const ConfigValue& value) override;
    capture::Settings settings;
};

// Where the configuration file lives: in the program folder, or, for an
// installed copy or a folder that cannot be written, in the user's
// configuration folder under "tavrel-screenshot".
std::filesystem::path ChooseConfigFile(const std::string& programFolder, bool inProgramFolder,
                                       const std::filesystem::path& userConfigFolder);
// ChooseConfigFile for this process, by KeepsConfigInProgramFolder.
std::filesystem::path ConfigFilePath();

} // namespace tavrel::persist
