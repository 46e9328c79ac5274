#include "persist/autostart_entry.h"

#include "persist/file_exists.h"
#include "persist/user_folders.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace tavrel::persist {
namespace {

// One argument of the Exec key: in double quotes, where '"', '`', '$' and
// '\' take a backslash; '%' starts a field code and is written "%%".
std::string QuotedExecArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// A value of a desktop entry line: backslashes are doubled and line ends
// written as escapes, so that the value stays one line.
std::string EscapedValue(std::string_view value) {
    std::string escaped;
    for (const char c : value) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::filesystem::path AutostartEntryPath(const std::filesystem::path& userConfigFolder) {
    return userConfigFolder / "autostart" / kAutostartFileName;
}

std::filesystem::path AutostartEntryPath() {
    return AutostartEntryPath(UserConfigFolder());
}

std::string DesktopEntryText(std::string_view executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tavrel Screenshot\n"
           "Comment=Captures the screen, a region or a window with one key\n"
           "Exec=" +
           EscapedValue(QuotedExecArgument(executable)) +
           "\n"
           "Terminal=false\n";
}

bool RunValueExists(const std::filesystem::path& entry) {
    return FileExists(entry);
}

ui::FileStatus SetRunValue(const std::filesystem::path& entry, std::string_view executable) {
    std::error_code ignored; // a folder that cannot be made shows in the write
    std::filesystem::create_directories(entry.parent_path(), ignored);
    return ui::WriteFileAtomically(entry, DesktopEntryText(executable));
}

ui::FileStatus DeleteRunValue(const std::filesystem::path& entry) {
    if (std::remove(entry.c_str()) != 0 && errno != ENOENT) {
        return {"Cannot remove \"" + entry.string() +
                "\": " + std::generic_category().message(errno)};
    }
    return {};
}

ui::FileStatus SyncRunValue(int startWithSession, const std::filesystem::path& entry,
                            std::string_view executable) {
    if (startWithSession == 1) {
        return RunValueExists(entry) ? ui::FileStatus{} : SetRunValue(entry, executable);
    }
    return RunValueExists(entry) ? DeleteRunValue(entry) : ui::FileStatus{};
}

} // namespace tavrel::persist
