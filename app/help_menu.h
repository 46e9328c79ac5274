#pragma once

#include "ui/widgets/caption_label.h"

#include <QObject>
#include <array>

class QAction;
class QLabel;
class QMenu;
class QWidget;

namespace tavrel::persist {
class LanguageStrings;
}

namespace tavrel::app {

// The two image buttons at the bottom left (hide into the notification area,
// help) with the help menu, and the hint label beside them.
class HelpMenu : public QObject {
    Q_OBJECT
  public:
    HelpMenu(QWidget& window, const persist::LanguageStrings& texts);

    std::array<ui::CaptionLabel*, 2> imgOther{};
    QLabel* lblStats;
    QMenu* popHelp;
    QAction* menHelp;
    QAction* menSobre;

    void ApplyLanguage();
    // Opens the help file beside the program with the desktop's viewer.
    static void OpenHelp();

  signals:
    void hideRequested();
    void aboutRequested();

  private:
    void clicked(int index);

    QWidget& window_;
    const persist::LanguageStrings& texts_;
};

} // namespace tavrel::app
