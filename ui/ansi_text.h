#pragma once

#include "ui/file_io.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::ui {

// The program's own text files: one value per line, the meaning of a value
// given by its line number. A file is Windows-1252, the program's own code
// page for these files, so that older files read the same and are written
// back byte for byte, unless its text needs characters the code page lacks (a Cyrillic
// home folder, a Greek file name): then the whole file is UTF-8. Reading tells
// them apart: a file that is valid UTF-8 is UTF-8, any other is Windows-1252.
// Plain ASCII reads the same either way; code page text that happens to be
// valid UTF-8 as well (such as "\xC3\xA9") is rare enough in practice, and the
// writer never produces it.

// Hands out the lines of a text one at a time, converted to UTF-8, without
// their line ends. A line ends at CR LF, at a lone CR or at a lone LF, so files
// saved by Windows, by old Mac editors and by Linux editors read the same. The
// last line counts even without a line end; an empty text has no lines.
class AnsiLineReader {
  public:
    AnsiLineReader() = default;
    // A UTF-8 file may begin with a byte order mark, as editors on Windows
    // write them; it is not part of the first line.
    explicit AnsiLineReader(std::string bytes);

    // The next line, or none once every line has been read: reading past the
    // end is the caller's failure to handle (a file that is too short).
    std::optional<std::string> next();
    bool atEnd() const { return position_ >= bytes_.size(); }

  private:
    std::string bytes_;
    std::size_t position_ = 0;
    bool utf8_ = false;
};

struct AnsiFileLines {
    AnsiLineReader lines; // no lines when the file could not be read
    std::string error;    // empty on success; names the file
    bool ok() const { return error.empty(); }
};

[[nodiscard]] AnsiFileLines ReadAnsiFile(const std::filesystem::path& path);

// Collects values, each followed by CR LF, and saves them as one file in one
// step: Windows-1252 bytes when the code page holds every character, and when
// those bytes cannot be taken for UTF-8 on reading; UTF-8 otherwise.
class AnsiTextWriter {
  public:
    // A CR or LF inside the value becomes a space: a value is always exactly
    // one line, or every later value of the file would move to the wrong line.
    // A malformed UTF-8 sequence is written as U+FFFD.
    void writeText(std::string_view utf8);
    // "True" or "False".
    void writeBoolean(bool value);
    // In decimal, with a "-" when negative.
    void writeInteger(std::int64_t value);

    std::string bytes() const;

    // Replaces the file with what was written so far (WriteFileAtomically).
    [[nodiscard]] FileStatus save(const std::filesystem::path& path) const;

  private:
    void writeLine(std::string_view utf8);

    std::string text_; // UTF-8
};

} // namespace tavrel::ui
