/*
 * Reads and writes the program's one-value-per-line text files. The reader decides once, from the
 * whole buffer, whether it is UTF-8 or Windows-1252, and converts each line to UTF-8 as it is
 * handed out. The writer gathers UTF-8 lines ending in CR LF and picks the byte form only when
 * bytes() or save() is called.
 */
#include "ui/ansi_text.h"

#include "ui/utf8.h"
#include "ui/windows1252.h"

#include <algorithm>

namespace tavrel::ui {

AnsiLineReader::AnsiLineReader(std::string bytes)
    : bytes_(std::move(bytes)), utf8_(IsValidUtf8(bytes_)) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Skipped only when the whole text is valid UTF-8; in a Windows-1252 file those three bytes
    // stay part of the first line.
    if (utf8_ && std::string_view(bytes_).starts_with(kByteOrderMark)) {
        position_ = kByteOrderMark.size();
    }
}

std::optional<std::string> AnsiLineReader::next() {
    if (atEnd()) {
        return std::nullopt;
    }
    const std::size_t start = position_;
    // find_first_of gives npos when no line end remains, and min turns that into the end of the
    // text, so a last line without a line end still counts.
    const std::size_t end = std::min(bytes_.find_first_of("\r\n", start), bytes_.size());
    position_ = end;
    if (position_ < bytes_.size()) {
        const bool carriageReturn = bytes_[position_] == '\r';
        ++position_;
        // CR LF is one line end: "a\r\r\nb" gives "a", then an empty line, then "b".
        if (carriageReturn && position_ < bytes_.size() && bytes_[position_] == '\n') {
            ++position_;
        }
    }
    const std::string_view line = std::string_view(bytes_).substr(start, end - start);
    return utf8_ ? std::string(line) : Windows1252ToUtf8(line);
}

AnsiFileLines ReadAnsiFile(const std::filesystem::path& path) {
    FileBytes file = ReadWholeFile(path);
    if (!file.ok()) {
        return {{}, std::move(file.error)};
    }
    return {AnsiLineReader(std::move(file.bytes)), {}};
}

void AnsiTextWriter::writeText(std::string_view utf8) {
    std::string bytes = ValidUtf8(utf8);
    std::replace_if(
        bytes.begin(), bytes.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    writeLine(bytes);
}

void AnsiTextWriter::writeBoolean(bool value) {
    writeLine(value ? "True" : "False");
}

void AnsiTextWriter::writeInteger(std::int64_t value) {
    writeLine(std::to_string(value));
}

std::string AnsiTextWriter::bytes() const {
    std::optional<std::string> codePage = ExactWindows1252(text_);
    // Code page bytes that form valid UTF-8 would be read back as other
    // characters; only ASCII is the same in both.
    if (codePage && (*codePage == text_ || !IsValidUtf8(*codePage))) {
        return std::move(*codePage);
    }
    return text_;
}

FileStatus AnsiTextWriter::save(const std::filesystem::path& path) const {
    return WriteFileAtomically(path, bytes());
}

void AnsiTextWriter::writeLine(std::string_view utf8) {
    text_ += utf8;
    text_ += "\r\n";
}

} // namespace tavrel::ui
