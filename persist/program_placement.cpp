#include "persist/program_placement.h"

#include <system_error>

namespace tavrel::persist {

bool IsInstalledCopy(const std::filesystem::path& programFolder) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(programFolder / kInstalledMarkerName, ignored);
}

bool KeepsConfigInProgramFolder(bool installedCopy, bool programFolderWritable) {
    return !installedCopy && programFolderWritable;
}

std::filesystem::path DefaultCaptureFolder(const std::filesystem::path& pictures,
                                           const std::filesystem::path& home, bool installedCopy) {
    if (pictures.empty()) {
        return home;
    }
    std::error_code error;
    if (std::filesystem::is_directory(pictures, error)) {
        return pictures;
    }
    // A folder that cannot be made (a read-only home, a file in the way) is
    // no failure: the home folder takes its place, as it does for a build.
    if (installedCopy && std::filesystem::create_directories(pictures, error) && !error) {
        return pictures;
    }
    return home;
}

} // namespace tavrel::persist
