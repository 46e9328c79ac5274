#include "ui/ansi_text.h"

#include "ui/windows1252.h"

#include <algorithm>

namespace tavrel::ui {

std::optional<std::string> AnsiLineReader::next() {
    if (atEnd()) {
        return std::nullopt;
    }
    const std::size_t start = position_;
    const std::size_t end = std::min(bytes_.find_first_of("\r\n", start), bytes_.size());
    position_ = end;
    if (position_ < bytes_.size()) {
        const bool carriageReturn = bytes_[position_] == '\r';
        ++position_;
        if (carriageReturn && position_ < bytes_.size() && bytes_[position_] == '\n') {
            ++position_;
        }
    }
    return Windows1252ToUtf8(std::string_view(bytes_).substr(start, end - start));
}

AnsiFileLines ReadAnsiFile(const std::filesystem::path& path) {
    FileBytes file = ReadWholeFile(path);
    if (!file.ok()) {
        return {{}, std::move(file.error)};
    }
    return {AnsiLineReader(std::move(file.bytes)), {}};
}

void AnsiTextWriter::writeText(std::string_view utf8) {
    std::string bytes = Utf8ToWindows1252(utf8);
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

FileStatus AnsiTextWriter::save(const std::filesystem::path& path) const {
    return WriteFileAtomically(path, bytes_);
}

void AnsiTextWriter::writeLine(std::string_view windows1252) {
    bytes_ += windows1252;
    bytes_ += "\r\n";
}

} // namespace tavrel::ui
