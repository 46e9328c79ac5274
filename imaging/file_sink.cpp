/*
 * Makes a POSIX file descriptor the destination of libvips savers. Target() builds a custom target
 * whose write, read and seek signals call back into this sink through the three handlers. The
 * first errno from open, write, read, seek or close is kept in error_. After that, ok() is false
 * and every later operation fails without touching the file. Only Close() tells whether the whole
 * file was written.
 */
#include "imaging/file_sink.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tavrel::imaging {
namespace {

// Returns the full length on success, since Write loops until every byte is out; returns -1 for a
// negative length or any failure.
gint64 OnWrite(VipsTargetCustom*, const void* data, gint64 length, void* sink) {
    if (length < 0 ||
        !static_cast<FileSink*>(sink)->Write(data, static_cast<std::size_t>(length))) {
        return -1;
    }
    return length;
}

// The TIFF writer goes back to patch its directory, so the target also reads
// and seeks.
gint64 OnRead(VipsTargetCustom*, void* data, gint64 length, void* sink) {
    // A negative length is clamped to a zero-byte read.
    return static_cast<FileSink*>(sink)->Read(
        data, static_cast<std::size_t>(std::max<gint64>(length, 0)));
}

gint64 OnSeek(VipsTargetCustom*, gint64 offset, int whence, void* sink) {
    return static_cast<FileSink*>(sink)->Seek(offset, whence);
}

} // namespace

FileSink::FileSink(const std::string& path) {
    // The file is opened read-write because the TIFF saver reads back through OnRead.
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error_ = errno;
    }
}

FileSink::FileSink(int descriptor) {
    // The copy shares the caller's open file and offset.
    fd_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) {
        error_ = errno;
    }
}

FileSink::~FileSink() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool FileSink::Write(const void* data, std::size_t size) {
    if (!ok()) {
        return false;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked. If it takes 4096 of 10000, the loop writes the
        // remaining 5904.
        const ssize_t written = ::write(fd_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = errno;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::int64_t FileSink::Read(void* data, std::size_t size) {
    if (!ok()) {
        return -1;
    }
    ssize_t got;
    do {
        got = ::read(fd_, data, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        error_ = errno;
    }
    return got;
}

std::int64_t FileSink::Seek(std::int64_t offset, int whence) {
    if (!ok()) {
        return -1;
    }
    const off_t position = ::lseek(fd_, offset, whence);
    if (position < 0) {
        error_ = errno;
    }
    return position;
}

vips::VTarget FileSink::Target() {
    VipsTargetCustom* target = vips_target_custom_new();
    // Every handler gets this sink as its last argument, hence the rule that the target must not
    // outlive it.
    g_signal_connect_data(target, "write", reinterpret_cast<GCallback>(&OnWrite), this, nullptr,
                          GConnectFlags{});
    g_signal_connect_data(target, "read", reinterpret_cast<GCallback>(&OnRead), this, nullptr,
                          GConnectFlags{});
    g_signal_connect_data(target, "seek", reinterpret_cast<GCallback>(&OnSeek), this, nullptr,
                          GConnectFlags{});
    return vips::VTarget(VIPS_TARGET(target), vips::STEAL);
}

bool FileSink::Close() {
    if (fd_ >= 0) {
        // A close failure is kept only when nothing failed earlier.
        if (::close(fd_) != 0 && error_ == 0) {
            error_ = errno;
        }
        // Resetting fd_ stops the destructor from closing the descriptor again.
        fd_ = -1;
    }
    return error_ == 0;
}

} // namespace tavrel::imaging
