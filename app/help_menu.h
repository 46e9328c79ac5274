#pragma once

#include "ui/widgets/caption_label.h"

#include <QObject>
#include <array>
#include <string>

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

    // language: the name of the language the texts are in, whose help page
    // the menu opens.
    void ApplyLanguage(const std::string& language);
    // Opens the help page of the language with the desktop's viewer.
    void OpenHelp();

  signals:
    void hideRequested();
    void aboutRequested();

  private:
    void clicked(int index);

    QWidget& window_;
    const persist::LanguageStrings& texts_;
    std::string language_;
};

} // namespace tavrel::app
