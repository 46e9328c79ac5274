#pragma once

#include "ui/file_io.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrel::persist {

// The start-with-session entry: a desktop entry in the user's autostart
// folder that starts the program at logon. It exists or it does not; when it
// exists it names an executable.

inline constexpr std::string_view kAutostartFileName = "tavrel-screenshot.desktop";

// userConfigFolder/autostart/tavrel-screenshot.desktop
std::filesystem::path AutostartEntryPath(const std::filesystem::path& userConfigFolder);
// The same for this user.
std::filesystem::path AutostartEntryPath();

// The contents of an entry that starts the executable: UTF-8 with LF, as
// desktop entries are. The path is quoted and escaped for the Exec key, so
// that blanks, quotes, "$", "%" and backslashes reach the program unchanged.
std::string DesktopEntryText(std::string_view executable);

// Whether the entry exists, whatever it names.
bool RunValueExists(const std::filesystem::path& entry);
// Writes the entry for the executable in one step, creating the autostart
// folder when it is missing.
[[nodiscard]] ui::FileStatus SetRunValue(const std::filesystem::path& entry,
                                         std::string_view executable);
// Removes the entry; one that is already gone is no failure.
[[nodiscard]] ui::FileStatus DeleteRunValue(const std::filesystem::path& entry);

// Brings the entry in line with the start-with-session check box: state 1
// creates a missing entry, and leaves an existing one alone even when it
// names another executable; states 0 and 2 remove it.
[[nodiscard]] ui::FileStatus SyncRunValue(int startWithSession, const std::filesystem::path& entry,
                                          std::string_view executable);

} // namespace tavrel::persist
