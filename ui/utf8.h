#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrel::ui {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Decodes the character that starts at `position` and moves `position` past it.
// A malformed sequence (stray continuation byte, overlong form, surrogate,
// beyond U+10FFFF, cut short) gives U+FFFD and is skipped as one unit, its
// longest valid-looking prefix, so that one damaged character stays one.
// `position` must be below text.size().
char32_t DecodeUtf8(std::string_view text, std::size_t& position);

// Appends the UTF-8 form of a code point; surrogates and values beyond
// U+10FFFF are appended as U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// True when the whole text is well-formed UTF-8 (RFC 3629).
bool IsValidUtf8(std::string_view text);

// The text with every malformed sequence replaced by U+FFFD, as DecodeUtf8
// reads it.
std::string ValidUtf8(std::string_view text);

} // namespace tavrel::ui
