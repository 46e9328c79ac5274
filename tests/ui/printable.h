#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace tavrel::ui::test {

// A short, quoted, plain-ASCII form of a text for test names and messages:
// ctest takes parameter values into the names of the tests, where line ends,
// NULs and 400-digit numbers do not belong.
inline std::string Printable(std::string_view text) {
    constexpr std::size_t kLongest = 24;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            out.push_back(static_cast<char>(byte));
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
    }
    out.push_back('"');
    if (text.size() > kLongest) {
        out += "...(" + std::to_string(text.size()) + " bytes)";
    }
    return out;
}

} // namespace tavrel::ui::test
