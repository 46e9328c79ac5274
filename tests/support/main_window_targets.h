#pragma once

namespace tavrel::test {

// Places to click in the main window, in its own coordinates, as a user
// finds them in the default skin.
struct ClickTarget {
    int x;
    int y;
};

inline constexpr ClickTarget kHideButton{27, 386};        // imgOther(0)
inline constexpr ClickTarget kHelpButton{79, 386};        // imgOther(1)
inline constexpr ClickTarget kCaptureButton{505, 371};    // lblBtn(2): the standard capture
inline constexpr ClickTarget kOptionsPageButton{55, 330}; // imgMainBtn(3)
inline constexpr ClickTarget kThemeList{346, 94};         // on the options page
inline constexpr ClickTarget kDestinationBox{430, 79};    // on the first page

} // namespace tavrel::test
