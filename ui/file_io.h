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
    // The file was left as it is because it is read-only: its owner's way of
    // saying it is not to be written. That is no failure (ok() holds), but
    // the caller may want to tell, once, that the new contents were not kept.
    bool readOnly = false;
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
// A symbolic link (a file kept among the user's dotfiles) is followed to the
// file it names, which is replaced the same way in its own folder; the link
// stays a link. A file that exists but that this user may not write (no write
// permission bit, or not this user's to write) is not touched: the result is
// ok() with readOnly set.
[[nodiscard]] FileStatus WriteFileAtomically(const std::filesystem::path& path,
                                             std::string_view bytes);

} // namespace tavrel::ui
