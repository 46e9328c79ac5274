#pragma once

#include "ui/file_descriptor.h"

#include <cerrno>
#include <functional>
#include <string>

namespace tavrel::capture {

// The file-system calls whose outcome decides how a capture's file is made and
// reaches its name. Each but createNew returns 0 or the errno value. Network
// and FUSE folders refuse one or both ways of naming without replacing; tests
// put in stand-ins that refuse them, to reach the ways such folders need, or
// that watch what is flushed when.
struct FileSystemCalls {
    // Creates the hidden file, only where the name is free (O_EXCL): the
    // descriptor, open for reading and writing, or minus the errno value.
    // Tests put in one that lets "another user" swap the name afterwards.
    std::function<int(const std::string& path)> createNew;
    std::function<int(const std::string& from, const std::string& to)> renameNoReplace;
    std::function<int(const std::string& from, const std::string& to)> link;
    std::function<int(int fd)> flush; // fsync
};

FileSystemCalls SystemFileSystemCalls();

// A capture on its way to disk: a hidden file in the destination folder that
// the image is written into, and that either gets its name whole or goes
// away. It is created like any new file of the user (0666 less the umask, or
// the folder's default ACL), so that the capture is readable as the user's
// other files are without the process-wide umask being touched.
class PendingCapture {
  public:
    // Creates the file; check ok(), the reason is in error() otherwise.
    PendingCapture(const std::string& folder, FileSystemCalls calls);
    // Removes the file unless it got its name, or its hidden name now holds
    // something else.
    ~PendingCapture();
    PendingCapture(const PendingCapture&) = delete;
    PendingCapture& operator=(const PendingCapture&) = delete;

    bool ok() const { return fd_.valid(); }
    const std::string& error() const { return error_; }
    // Where the image is written: the file, not its name, which another user
    // of a shared folder could swap for a link to some other file.
    int descriptor() const { return fd_.get(); }

    // The image has been written: flushes it to disk, so that a power cut
    // after the name is given cannot leave an empty file under it. 0 or the
    // errno value.
    int Complete();

    // Gives the file its name: replacing a file there, or else only where the
    // name is free. 0 once named; EEXIST when the name is taken (the file
    // stays pending and may be named again); kSwapped when the hidden name no
    // longer is the file written (another user of the folder put something
    // else there); another errno value otherwise.
    int Name(const std::string& to, bool replace);
    static constexpr int kSwapped = ESTALE;

  private:
    int NameByCopy(const std::string& to);
    // Whether the name is this very file, the name itself and not what a
    // link there points to.
    bool IsThisFile(const std::string& path) const;
    void Named(const std::string& to);

    FileSystemCalls calls_;
    std::string folder_;
    std::string path_;
    std::string error_;
    ui::FileDescriptor fd_;
    bool named_ = false;
};

} // namespace tavrel::capture
