#include "capture/directory_test.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tavrel::capture {

bool DirectoryExists(const std::string& path) {
    // Creating the folder is the test itself: only a folder that could be made
    // counts as missing. The probe is removed at once.
    if (::mkdir(path.c_str(), 0700) != 0) {
        return true;
    }
    return ::rmdir(path.c_str()) != 0;
}

} // namespace tavrel::capture
