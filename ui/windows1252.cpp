/*
 * Converts text between Windows-1252 bytes and UTF-8. Decoding turns each byte into one code
 * point, using the table only for bytes 0x80 to 0x9F. Encoding reads each code point and looks up
 * its single byte, failing the whole text if any code point has none. Because both directions use
 * the same table, the two conversions undo each other.
 */
#include "ui/windows1252.h"

#include "ui/utf8.h"

#include <array>
#include <optional>

namespace tavrel::ui {
namespace {

// 0x80 to 0x9F; from 0xA0 on the code page equals ISO 8859-1 and Unicode, and
// below 0x80 it is ASCII.
constexpr std::array<char32_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

// Code points below 0x80 and from 0xA0 to 0xFF are their own byte; any other is looked up in the
// table, so U+20AC, found at index 0, gives byte 0x80.
std::optional<char> ExactByteFor(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<char>(codePoint);
    }
    for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
        if (kHighControlRange[i] == codePoint) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

} // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Only bytes 0x80 to 0x9F differ from their code point; byte 0x80, for example, becomes
        // U+20AC.
        if (byte >= 0x80 && byte < 0xA0) {
            AppendUtf8(utf8, kHighControlRange[byte - 0x80]);
        } else {
            AppendUtf8(utf8, byte);
        }
    }
    return utf8;
}

std::optional<std::string> ExactWindows1252(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    std::size_t position = 0;
    while (position < utf8.size()) {
        // The loop relies on DecodeUtf8 moving position past each character it reads.
        const auto byte = ExactByteFor(DecodeUtf8(utf8, position));
        if (!byte) {
            return std::nullopt;
        }
        bytes.push_back(*byte);
    }
    return bytes;
}

} // namespace tavrel::ui
