#include "ui/program_info.h"

#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace tavrel::ui {

Version ProgramVersion() {
    return {TAVREL_VERSION_MAJOR, TAVREL_VERSION_MINOR, TAVREL_VERSION_REVISION};
}

std::string VersionText(const Version& version) {
    return std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' +
           std::to_string(version.revision);
}

std::optional<std::string> ExecutablePath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        // readlink does not say how long the target is; a longer buffer is
        // the only way to find out. Paths beyond 64 KiB are not real.
        if (path.size() >= 65536) {
            return std::nullopt;
        }
        path.resize(path.size() * 2);
    }

    // The kernel marks an executable that was deleted or replaced after the
    // start; the folder is still the right one, and so is the name.
    constexpr std::string_view kDeletedMark = " (deleted)";
    if (path.ends_with(kDeletedMark) && ::access(path.c_str(), F_OK) != 0) {
        path.resize(path.size() - kDeletedMark.size());
    }
    return path;
}

std::optional<std::string> ProgramFolder() {
    const std::optional<std::string> path = ExecutablePath();
    if (!path) {
        return std::nullopt;
    }
    return std::filesystem::path(*path).parent_path().string();
}

std::optional<std::string> ExecutableName() {
    const std::optional<std::string> path = ExecutablePath();
    if (!path) {
        return std::nullopt;
    }
    return std::filesystem::path(*path).stem().string();
}

} // namespace tavrel::ui
