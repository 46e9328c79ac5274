#include "persist/autostart_entry.h"

#include "persist/file_exists.h"
#include "persist/user_folders.h"

#include <algorithm>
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

// The entry as the program wrote it before it marked its own.
std::string UnmarkedEntryText(std::string_view executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tavrel Screenshot\n"
           "Comment=Captures the screen, a region or a window with one key\n"
           "Exec=" +
           EscapedValue(QuotedExecArgument(executable)) +
           "\n"
           "Terminal=false\n";
}

// The text without its Exec line: an entry the program wrote from another
// place it was kept in is still its own.
std::string WithoutExecLine(std::string_view text) {
    std::string rest;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
        const std::string_view line = text.substr(0, end);
        if (line.substr(0, 5) != "Exec=") {
            rest += line;
        }
        text.remove_prefix(end);
    }
    return rest;
}

} // namespace

std::filesystem::path AutostartEntryPath(const std::filesystem::path& userConfigFolder) {
    return userConfigFolder / "autostart" / kAutostartFileName;
}

std::filesystem::path AutostartEntryPath() {
    return AutostartEntryPath(UserConfigFolder());
}

std::string DesktopEntryText(std::string_view executable) {
    return UnmarkedEntryText(executable) + std::string(kWrittenMark) + "\n";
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

bool IsOwnEntry(const std::filesystem::path& entry) {
    const ui::FileBytes text = ui::ReadWholeFile(entry);
    if (!text.ok()) {
        return false;
    }
    const std::string mark = "\n" + std::string(kWrittenMark) + "\n";
    return ("\n" + text.bytes).find(mark) != std::string::npos ||
           WithoutExecLine(text.bytes) == WithoutExecLine(UnmarkedEntryText({}));
}

ui::FileStatus SyncRunValue(int before, int now, const std::filesystem::path& entry,
                            std::string_view executable) {
    if (now == 1) {
        return RunValueExists(entry) ? ui::FileStatus{} : SetRunValue(entry, executable);
    }
    if (before == 1 && RunValueExists(entry) && IsOwnEntry(entry)) {
        return DeleteRunValue(entry);
    }
    return {};
}

} // namespace tavrel::persist
