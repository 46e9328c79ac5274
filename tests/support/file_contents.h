#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tavrel::test {

// The bytes of a file as they are on disk; empty when it cannot be read.
inline std::string FileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

} // namespace tavrel::test
