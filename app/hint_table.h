#pragma once

class QWidget;

namespace tavrel::app {

class ActionButtons;
class HelpMenu;
class HoverFeedback;
class OptionPages;

// Registers the hinted controls of the window with their language lines, and
// the backgrounds that clear the hint.
void InstallHints(HoverFeedback& hover, QWidget& window, OptionPages& pages, ActionButtons& actions,
                  HelpMenu& help);

} // namespace tavrel::app
