#pragma once

#include <string>

namespace tavrel::capture {

// The destination test made before every save and when the folder box is
// left. It answers false only for a folder that does not exist but could be
// created (its parent exists); an existing folder and a path that cannot be
// created at all both answer true. It leaves nothing behind on disk.
bool DirectoryExists(const std::string& path);

} // namespace tavrel::capture
