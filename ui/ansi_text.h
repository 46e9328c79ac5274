#pragma once

#include "ui/file_io.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::ui {

// The program's own text files: Windows-1252 bytes, one value per line, the
// meaning of a value given by its line number. See windows1252.h for the
// conversion to and from the program's UTF-8.

// Hands out the lines of a text one at a time, converted to UTF-8, without
// their line ends. A line ends at CR LF, at a lone CR or at a lone LF, so files
// saved by Windows, by old Mac editors and by Linux editors read the same. The
// last line counts even without a line end; an empty text has no lines.
class AnsiLineReader {
  public:
    AnsiLineReader() = default;
    explicit AnsiLineReader(std::string bytes) : bytes_(std::move(bytes)) {}

    // The next line, or none once every line has been read: reading past the
    // end is the caller's failure to handle (a file that is too short).
    std::optional<std::string> next();
    bool atEnd() const { return position_ >= bytes_.size(); }

  private:
    std::string bytes_;
    std::size_t position_ = 0;
};

struct AnsiFileLines {
    AnsiLineReader lines; // no lines when the file could not be read
    std::string error;    // empty on success; names the file
    bool ok() const { return error.empty(); }
};

[[nodiscard]] AnsiFileLines ReadAnsiFile(const std::filesystem::path& path);

// Collects values, each followed by CR LF, as Windows-1252 bytes, and saves
// them as one file in one step.
class AnsiTextWriter {
  public:
    // A CR or LF inside the value becomes a space: a value is always exactly
    // one line, or every later value of the file would move to the wrong line.
    void writeText(std::string_view utf8);
    // "True" or "False".
    void writeBoolean(bool value);
    // In decimal, with a "-" when negative.
    void writeInteger(std::int64_t value);

    const std::string& bytes() const { return bytes_; }

    // Replaces the file with what was written so far (WriteFileAtomically).
    [[nodiscard]] FileStatus save(const std::filesystem::path& path) const;

  private:
    void writeLine(std::string_view windows1252);

    std::string bytes_;
};

} // namespace tavrel::ui
