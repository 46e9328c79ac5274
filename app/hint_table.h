#pragma once

class QWidget;

namespace tavrel::app {

class ActionButtons;
class HelpMenu;
class HoverFeedback;
class OptionPages;

// Registers the hinted controls of the window with their language lines, and
// the backgrounds that clear the hint. clipboardWhileHidden: the desktop's
// clipboard takes a picture while the program is hidden (platform::Abilities).
void InstallHints(HoverFeedback& hover, QWidget& window, OptionPages& pages, ActionButtons& actions,
                  HelpMenu& help, bool clipboardWhileHidden);

} // namespace tavrel::app
