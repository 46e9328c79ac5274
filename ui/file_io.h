#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrel::ui {

// Whole-file reading and writing for the program's own small files. Failures
// come back as a text that names the file and the reason, for example
// `Cannot write "/opt/tavrel/config.ini": No space left on device`.

struct FileStatus {
    std::string error; // empty on success
    bool ok() const { return error.empty(); }
};

struct FileBytes {
    std::string bytes; // empty when the file could not be read
    std::string error; // empty on success
    bool ok() const { return error.empty(); }
};

[[nodiscard]] FileBytes ReadWholeFile(const std::filesystem::path& path);

// Replaces the file with the bytes, or leaves it as it was: the bytes go into
// a hidden temporary file in the same folder, which is flushed to the disk and
// then renamed onto the final name. A file that already exists keeps its
// permission bits; a new one gets 0666 less the umask. On failure the
// temporary file is removed.
[[nodiscard]] FileStatus WriteFileAtomically(const std::filesystem::path& path,
                                             std::string_view bytes);

} // namespace tavrel::ui
