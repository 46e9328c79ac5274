#pragma once

#include "app/pages/check_option.h"
#include "app/pages/option_page.h"

#include <QComboBox>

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
};

} // namespace tavrel::app
