#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::ui {

struct DirectoryListing {
    std::vector<std::string> names; // what was found before any failure
    std::string error;              // empty on success; names the folder
    bool ok() const { return error.empty(); }
};

// The names of the files in a folder that match a wildcard pattern
// (MatchesWildcard), in the order the file system hands them out: not sorted.
// Only ordinary files count, also through a symbolic link; folders, broken
// links, devices and the like do not. Names that begin with "." are hidden
// files on Linux and are left out, as the Windows listing leaves out hidden
// files.
[[nodiscard]] DirectoryListing ListFiles(const std::filesystem::path& folder,
                                         std::string_view pattern);

// The file that a listing of folder by "*" + extension offers as name (the
// file name without the extension): name + extension where that file is
// there, otherwise the first file the listing finds whose name is name
// followed by the extension in other letter case ("X.LNG" for "X" and
// ".lng"). The listing ignores case and Linux file names do not, so a name
// taken from the listing must be opened this way. Where no file fits, the
// plain name + extension, joined as text.
[[nodiscard]] std::filesystem::path ListedFile(const std::filesystem::path& folder,
                                               std::string_view name, std::string_view extension);

} // namespace tavrel::ui
