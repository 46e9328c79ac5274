#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vips/vips8>

namespace tavrel::imaging {

// A file being written, and the libvips target that writes into it. Keeps the
// first failure of the file system apart from the encoder's own failures,
// which libvips reports the same way.
class FileSink {
  public:
    // Creates or truncates the file; check ok() before use.
    explicit FileSink(const std::string& path);
    // Writes into the file the descriptor is open on, from where it stands,
    // through a copy of the descriptor: the caller's stays open. The file is
    // the one the caller created, whatever its name has become since, so a
    // name swapped for a link cannot send the image elsewhere.
    explicit FileSink(int descriptor);
    ~FileSink();
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    bool ok() const { return fd_ >= 0 && error_ == 0; }
    // True when the file could not be opened or a write to it failed.
    bool failed() const { return error_ != 0; }

    bool Write(const void* data, std::size_t size);
    // As read(2) and lseek(2); -1 on failure.
    std::int64_t Read(void* data, std::size_t size);
    std::int64_t Seek(std::int64_t offset, int whence);
    // A target for the libvips savers. It must not outlive this sink.
    vips::VTarget Target();
    // Closes the file; false when it or an earlier write failed.
    bool Close();

  private:
    int fd_ = -1;
    int error_ = 0;
};

} // namespace tavrel::imaging
