#pragma once

#include "ui/file_io.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrel::persist {

// The start-with-session entry: a desktop entry in the user's autostart
// folder that starts the program at logon. It exists or it does not; when it
// exists it names an executable. The user, or a desktop's start-up settings,
// may have made one under the same name: only an entry this program wrote is
// ever removed.

inline constexpr std::string_view kAutostartFileName = "tavrel-screenshot.desktop";
// The line that marks an entry as written by this program.
inline constexpr std::string_view kWrittenMark = "X-Tavrel-Screenshot-Written=true";

// userConfigFolder/autostart/tavrel-screenshot.desktop
std::filesystem::path AutostartEntryPath(const std::filesystem::path& userConfigFolder);
// The same for this user.
std::filesystem::path AutostartEntryPath();

// The contents of an entry that starts the executable: UTF-8 with LF, as
// desktop entries are, with kWrittenMark. The path is quoted and escaped for
// the Exec key, so that blanks, quotes, "$", "%" and backslashes reach the
// program unchanged.
std::string DesktopEntryText(std::string_view executable);
// Whether the entry is one this program wrote: it has kWrittenMark, or it is
// what the program wrote before it marked its entries (for any executable).
bool IsOwnEntry(const std::filesystem::path& entry);

// Whether the entry exists, whatever it names.
bool RunValueExists(const std::filesystem::path& entry);
// Writes the entry for the executable in one step, creating the autostart
// folder when it is missing.
[[nodiscard]] ui::FileStatus SetRunValue(const std::filesystem::path& entry,
                                         std::string_view executable);
// Removes the entry; one that is already gone is no failure.
[[nodiscard]] ui::FileStatus DeleteRunValue(const std::filesystem::path& entry);

// Brings the entry in line with the start-with-session check box, whose
// state was before at the last sync (or when the options were read) and is
// now. State 1 creates a missing entry, and leaves an existing one alone even
// when it names another executable. Clearing the box (1 before, 0 or 2 now)
// removes the entry if this program wrote it; a box that stays clear leaves
// the folder alone, so that an entry the user made stays.
[[nodiscard]] ui::FileStatus SyncRunValue(int before, int now, const std::filesystem::path& entry,
                                          std::string_view executable);

} // namespace tavrel::persist
