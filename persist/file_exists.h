#pragma once

#include <filesystem>

namespace tavrel::persist {

// The test made before a file of the program is loaded: true when the length
// of the file at that path can be read, so an empty file exists. False on any
// failure: no such file, no such folder, a folder where the file should be, a
// name the file system rejects.
bool FileExists(const std::filesystem::path& path);

} // namespace tavrel::persist
