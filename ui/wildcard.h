#pragma once

#include <string_view>

namespace tavrel::ui {

// Whether a file name matches a wildcard pattern as the Windows directory
// listing matches it: "*" stands for any run of characters (also none), "?"
// for exactly one character, and letters match without regard to case.
// Characters are UTF-8 code points; case is folded for the ASCII letters only,
// which covers the patterns the program uses ("*.lng", "*.txt"). The quirks
// of Windows' short 8.3 names ("*.txt" also finding "a.txtx") are not copied.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

} // namespace tavrel::ui
