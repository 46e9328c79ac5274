#pragma once

namespace tavrel::app {

class HoverFeedback;
class WindowTheme;
struct ThemeTargets;

// Puts the theme's normal pictures back on every button.
void ResetPics(const WindowTheme& theme, const ThemeTargets& targets);

// Gives each button its hover picture while the pointer is over it or over its
// caption, once a theme has been loaded.
void InstallHoverPictures(HoverFeedback& hover, const WindowTheme& theme,
                          const ThemeTargets& targets);

} // namespace tavrel::app
