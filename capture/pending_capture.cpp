#include "capture/pending_capture.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel::capture {
namespace {

// Linux gives both names one value; the checks below use EOPNOTSUPP for both.
static_assert(ENOTSUP == EOPNOTSUPP);

// NFS, 9p, vboxsf and FUSE daemons without rename2 refuse the flag that keeps
// rename from replacing a file.
bool NoReplaceRefused(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// vfat-like file systems and some FUSE daemons have no hard links.
bool LinkRefused(int error) {
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

int ErrorOf(int result) {
    return result == 0 ? 0 : errno;
}

// A name no other capture of this or another running copy of the program
// picks: the process id and a counter, with O_EXCL as the final word.
std::string TemporaryName(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    return folder + "/.tavrel-capture-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++);
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies the whole of one open file into another; 0 or the errno value.
int CopyAll(int from, int to) {
    char buffer[1 << 16];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, offset);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        if (!WriteAll(to, buffer, static_cast<std::size_t>(got))) {
            return errno;
        }
        offset += got;
    }
}

// Creates a new hidden file in the folder; the descriptor, or -1 with the
// reason in error.
int CreateTemporary(const FileSystemCalls& calls, const std::string& folder, std::string& path,
                    std::string& error) {
    int result = -EEXIST;
    for (int attempt = 0; attempt < 100 && result == -EEXIST; ++attempt) {
        path = TemporaryName(folder);
        result = calls.createNew(path);
    }
    if (result >= 0) {
        return result;
    }
    error = "cannot write in " + folder + ": " + std::strerror(-result);
    path.clear();
    return -1;
}

} // namespace

FileSystemCalls SystemFileSystemCalls() {
    return {
        [](const std::string& path) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            return fd >= 0 ? fd : -errno;
        },
        [](const std::string& from, const std::string& to) {
            return ErrorOf(
                ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
        },
        [](const std::string& from, const std::string& to) {
            return ErrorOf(::link(from.c_str(), to.c_str()));
        },
        [](int fd) { return ErrorOf(::fsync(fd)); },
    };
}

PendingCapture::PendingCapture(const std::string& folder, FileSystemCalls calls)
    : calls_(std::move(calls)), folder_(folder),
      fd_(CreateTemporary(calls_, folder, path_, error_)) {}

PendingCapture::~PendingCapture() {
    // A name that no longer holds this file is not this program's to remove.
    if (!named_ && !path_.empty() && IsThisFile(path_)) {
        ::unlink(path_.c_str());
    }
}

int PendingCapture::Complete() {
    if (!ok()) {
        return EBADF;
    }
    return calls_.flush(fd_.get());
}

int PendingCapture::Name(const std::string& to, bool replace) {
    if (!ok() || named_) {
        return EBADF;
    }
    // Naming moves whatever is under the hidden name: if another user of the
    // folder put a link there, the capture's name would lead to their choice
    // of file.
    if (!IsThisFile(path_)) {
        return kSwapped;
    }
    if (replace) {
        const int error = ErrorOf(std::rename(path_.c_str(), to.c_str()));
        if (error == 0) {
            Named(to);
        }
        return error;
    }
    int error = calls_.renameNoReplace(path_, to);
    if (error == 0) {
        Named(to);
        return 0;
    }
    if (!NoReplaceRefused(error)) {
        return error;
    }
    error = calls_.link(path_, to);
    // Over NFS a link whose answer was lost is sent again and then finds its
    // own name in place.
    if (error == EEXIST && IsThisFile(to)) {
        error = 0;
    }
    if (error == 0) {
        // The capture is whole under its name; the hidden second name is
        // only left behind if this fails, and holds nothing else.
        ::unlink(path_.c_str());
        Named(to);
        return 0;
    }
    if (!LinkRefused(error)) {
        return error;
    }
    return NameByCopy(to);
}

// Creating the name exclusively is the last way that never replaces a file;
// the name holds a part of the capture while it is being copied.
int PendingCapture::NameByCopy(const std::string& to) {
    ui::FileDescriptor copy(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!copy.valid()) {
        return errno;
    }
    int error = CopyAll(fd_.get(), copy.get());
    if (error == 0) {
        error = calls_.flush(copy.get());
    }
    if (error == 0 && !copy.close()) {
        error = errno;
    }
    if (error != 0) {
        // The name was free a moment ago and holds only this copy's part.
        ::unlink(to.c_str());
        return error;
    }
    ::unlink(path_.c_str());
    Named(to);
    return 0;
}

bool PendingCapture::IsThisFile(const std::string& path) const {
    struct stat mine {};
    struct stat there {};
    return ::fstat(fd_.get(), &mine) == 0 && ::lstat(path.c_str(), &there) == 0 &&
           mine.st_dev == there.st_dev && mine.st_ino == there.st_ino;
}

void PendingCapture::Named(const std::string& to) {
    named_ = true;
    path_ = to;
    // The name is made durable by flushing the folder. The capture is already
    // whole under its name, and some file systems refuse to flush a folder, so
    // a failure here is not reported.
    ui::FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) {
        calls_.flush(folder.get());
    }
}

} // namespace tavrel::capture
