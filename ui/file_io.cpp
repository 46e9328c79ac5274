#include "ui/file_io.h"

#include "ui/file_descriptor.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tavrel::ui {
namespace {

std::string Failure(std::string_view verb, const std::filesystem::path& path, int error) {
    std::string text(verb);
    text += " \"";
    text += path.string();
    text += "\": ";
    text += std::generic_category().message(error);
    return text;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A name beside the target that no other writer of this program picks: the
// process id and a counter, with O_EXCL as the final word.
std::filesystem::path TemporaryName(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    std::string name = ".";
    name += path.filename().string();
    name += ".tmp-";
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(counter++);
    return path.parent_path() / name;
}

// The file a path stands for: symbolic links are followed, one at a time, to
// the name that is not a link, which may not exist yet (a link whose file is
// still to be made). 0, or ELOOP for a chain too long to be meant.
int FollowLinks(std::filesystem::path& path) {
    // The kernel's own limit for the links of one path.
    constexpr int kMostLinks = 40;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            // A name that cannot be looked at shows why in the write.
            return 0;
        }
        std::error_code error;
        const std::filesystem::path target = std::filesystem::read_symlink(path, error);
        if (error) {
            return error.value();
        }
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return ELOOP;
}

// Whether the file exists and this user may not write it. The permission bits
// are asked as well as access(2): for root, access allows writing any file.
bool IsReadOnly(const std::filesystem::path& path, const struct stat& info) {
    if (!S_ISREG(info.st_mode)) {
        return false;
    }
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return true;
    }
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EPERM);
}

} // namespace

FileBytes ReadWholeFile(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        return {{}, Failure("Cannot read", path, errno)};
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return {{}, Failure("Cannot read", path, errno)};
        }
        if (count == 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return {std::move(bytes), {}};
}

FileStatus WriteFileAtomically(const std::filesystem::path& name, std::string_view bytes) {
    if (!name.has_filename()) {
        return {Failure("Cannot write", name, EISDIR)};
    }
    // Renaming onto a link would replace the link, and leave the file it
    // names with the former contents.
    std::filesystem::path path = name;
    if (const int error = FollowLinks(path); error != 0) {
        return {Failure("Cannot write", name, error)};
    }
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && IsReadOnly(path, existing)) {
        return {{}, true};
    }

    std::filesystem::path temporary;
    int created = -1;
    for (int attempt = 0; attempt < 100 && created < 0; ++attempt) {
        temporary = TemporaryName(path);
        created = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (created < 0 && errno != EEXIST) {
            return {Failure("Cannot write", path, errno)};
        }
    }
    if (created < 0) {
        return {Failure("Cannot write", path, EEXIST)};
    }
    FileDescriptor fd(created);

    const auto fail = [&](int error) {
        ::unlink(temporary.c_str());
        return FileStatus{Failure("Cannot write", path, error)};
    };

    if (exists && S_ISREG(existing.st_mode) && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
        return fail(errno);
    }
    if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || !fd.close()) {
        return fail(errno);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        return fail(errno);
    }

    // The rename is made durable by flushing the folder. The file is already
    // whole under its name at this point, and some file systems refuse to
    // flush a folder, so a failure here is not reported.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderFd.valid()) {
        ::fsync(folderFd.get());
    }
    return {};
}

} // namespace tavrel::ui
