#include "persist/file_exists.h"

#include <sys/stat.h>

namespace tavrel::persist {

bool FileExists(const std::filesystem::path& path) {
    struct stat status {};
    // A folder has no file length to read, so it is no file.
    return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

} // namespace tavrel::persist
