#pragma once

namespace tavrel::test {

// Places to click in the main window, in its own coordinates, as a user
// finds them in the default skin.
struct ClickTarget {
    int x;
    int y;
};

inline constexpr ClickTarget kHideButton{27, 386}; // imgOther(0)
inline constexpr ClickTarget kHelpButton{79, 386}; // imgOther(1)

} // namespace tavrel::test
