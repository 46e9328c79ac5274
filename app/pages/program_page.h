#pragma once

#include "app/pages/check_option.h"
#include "app/pages/option_page.h"

#include <QComboBox>
#include <filesystem>

namespace tavrel::app {

// Page 3: language, theme and how the program starts.
class ProgramPage : public OptionPage {
    Q_OBJECT
  public:
    ProgramPage(const persist::LanguageStrings& texts, QWidget* parent);

    QLabel* lblIdioma;
    QComboBox* cboIdioma;
    QLabel* lblTema;
    QComboBox* cboTema;
    CheckOption startWithSession; // chkIniciar, lblCheckBox(9)
    CheckOption startInTray;      // chkTray, lblCheckBox(10)
    CheckOption notifyHidden;     // a notice after each capture while hidden

    // Fills the theme list: "Default", then the themes of the theme folder in
    // the folder's order; selects "Default".
    void ListThemes(const std::filesystem::path& themeFolder);
    // A theme chosen once startup is done takes effect at the next start:
    // the list's selection then shows a notice saying so.
    void watchStartup(const bool& startupDone) { startupDone_ = &startupDone; }

  private:
    void themeChosen();

    const bool* startupDone_ = nullptr;
};

} // namespace tavrel::app
