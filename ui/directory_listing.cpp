/*
 * Lists a folder with POSIX opendir and readdir, keeping the visible ordinary files whose names
 * match a wildcard. It also resolves a name taken from such a listing to a path on a
 * case-sensitive file system, listing the folder a second time when the exact name is not there.
 */
#include "ui/directory_listing.h"

#include "ui/wildcard.h"

#include <cerrno>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>

namespace tavrel::ui {
namespace {

struct DirCloser {
    // Lets unique_ptr close the directory on every return from ListFiles, including the failure
    // paths.
    void operator()(DIR* dir) const { ::closedir(dir); }
};

std::string Failure(const std::filesystem::path& folder, int error) {
    return "Cannot list \"" + folder.string() + "\": " + std::generic_category().message(error);
}

bool IsOrdinaryFile(DIR* dir, const dirent& entry) {
    if (entry.d_type == DT_REG) {
        return true;
    }
    // Links are followed, and some file systems do not fill in d_type.
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat status {};
    // fstatat with flags 0 follows links, so a link counts only when its target is an ordinary
    // file, and a broken link fails the call.
    return ::fstatat(::dirfd(dir), entry.d_name, &status, 0) == 0 && S_ISREG(status.st_mode);
}

} // namespace

DirectoryListing ListFiles(const std::filesystem::path& folder, std::string_view pattern) {
    DirectoryListing listing;
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
    if (!dir) {
        listing.error = Failure(folder, errno);
        return listing;
    }
    for (;;) {
        // readdir returns null both at the end and on failure; only an errno set during this call
        // tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                listing.error = Failure(folder, errno);
            }
            break;
        }
        const std::string_view name = entry->d_name;
        if (name.starts_with('.') || !MatchesWildcard(name, pattern) ||
            !IsOrdinaryFile(dir.get(), *entry)) {
            continue;
        }
        listing.names.emplace_back(name);
    }
    return listing;
}

std::filesystem::path ListedFile(const std::filesystem::path& folder, std::string_view name,
                                 std::string_view extension) {
    std::string exact(name);
    exact += extension;
    // Joined as text: a name that begins with "/" stays inside the folder.
    std::filesystem::path plain = folder.native() + "/" + exact;
    struct stat status {};
    if (::stat(plain.c_str(), &status) == 0) {
        return plain;
    }
    std::string pattern = "*";
    pattern += extension;
    for (const std::string& file : ListFiles(folder, pattern).names) {
        // The name part must match in case and the lengths agree, so only the trailing
        // extension-length part can differ from exact.
        if (file.size() == exact.size() && file.starts_with(name)) {
            return folder.native() + "/" + file;
        }
    }
    return plain;
}

} // namespace tavrel::ui
