#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrel::ui {

// Inside the program all text is UTF-8; the program's own text files are
// Windows-1252 where the code page can hold their text (see ansi_text.h).
//
// The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// stand for the C1 control characters of the same number, as Windows itself
// and the WHATWG encoding standard map them. Reading and writing back a file
// therefore gives the same bytes, whatever it holds.

// The UTF-8 text of Windows-1252 bytes. Every byte is one character.
std::string Windows1252ToUtf8(std::string_view bytes);

// The Windows-1252 bytes of a UTF-8 text, or none when a character has no
// byte in the code page (or the text is malformed).
std::optional<std::string> ExactWindows1252(std::string_view utf8);

} // namespace tavrel::ui
