#pragma once

#include "persist/config_file.h"

#include <filesystem>
#include <string>

class QWidget;

namespace tavrel::persist {
class LanguageStrings;
}

namespace tavrel::app {

class OptionPages;

// Where the configuration and the start-with-session entry of this program
// are.
struct ConfigPlaces {
    std::filesystem::path configFile;
    std::string themeFolder;              // for the theme line's file test
    std::filesystem::path autostartEntry; // the start-with-session entry
    std::string executable;               // what that entry starts
    static ConfigPlaces ForThisProgram();
};

// Reads the configuration file into the main window's controls and writes it
// back from them. Every value is set through its control, so the control's
// own rules and change handlers run as for a user's change.
class ConfigBinding {
  public:
    // language: the chosen language's name, held outside the controls.
    ConfigBinding(OptionPages& pages, std::string& language, ConfigPlaces places);

    ConfigPlaces& places() { return places_; }

    // Startup's read. A failure names the line; the values before it have
    // been applied, and the caller ends the program.
    persist::ConfigLoadResult LoadConfig();
    // Whether LoadConfig ran without failing: only then may the file be
    // replaced, or a window that never read it would overwrite the user's
    // options with the defaults.
    bool loaded() const { return loaded_; }

    struct SaveResult {
        ui::FileStatus file;
        ui::FileStatus autostart; // the entry's failures are not reported to the user
    };
    // The option values as the file will hold them.
    capture::Settings currentSettings() const;
    // The bytes of the file for currentSettings.
    std::string currentFile() const;
    // The 27 lines, then the start-with-session entry.
    SaveResult SaveConfig();
    // The options as they stand once start-up is over count as the file's:
    // start-up itself is no change to save.
    void takeCurrentAsWritten() { written_ = currentFile(); }
    // True when the options differ from what was last written (or what
    // start-up ended with).
    bool changedSinceWrite() const { return currentFile() != written_; }

  private:
    OptionPages& pages_;
    std::string& language_;
    ConfigPlaces places_;
    bool loaded_ = false;
    std::string written_; // the options as the file holds them
    // The start-with-session box as the entry was last brought in line with
    // it, or as the file gave it: the entry changes only when the box does.
    int entryState_ = 0;
};

// The message box that ends a start whose configuration could not be read.
void ShowConfigFailure(QWidget* parent, const persist::LanguageStrings& texts,
                       const std::filesystem::path& configFile,
                       const persist::ConfigLoadResult& failure);

// How the end of the program was asked for.
enum class EndAskedBy {
    User,    // in the window: a failed write is told in a message box too
    Session, // a signal or the session manager: nothing may wait for a click
};

// Shutdown's write, when the configuration was read at startup. A file that
// could not be written is reported, since the options of this run are lost:
// always on standard error (the session's log), and in a message box over
// window when the user ended the program.
void SaveConfigAtClose(QWidget* window, ConfigBinding& config,
                       const persist::LanguageStrings& texts, EndAskedBy askedBy);

} // namespace tavrel::app
