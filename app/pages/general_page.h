#pragma once

#include "app/pages/option_page.h"
#include "app/pages/small_button.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>

namespace tavrel::app {

// Page 0: where captures go and which keys start them.
class GeneralPage : public OptionPage {
    Q_OBJECT
  public:
    GeneralPage(const persist::LanguageStrings& texts, QWidget* parent);

    QLabel* lblDestino;
    ui::TextField* txtPath;
    SmallButton browse; // imgPeq(0), lblPeq(0)
    QLabel* lblTecla;
    QLabel* lblCapPadrao;
    QComboBox* cboTecla;
    QLabel* lblCapReg;
    QComboBox* cboRegiao;
    QLabel* lblCapItem;
    QComboBox* cboItens;
    // How the keys reach the program where that differs from watching them;
    // hidden while it has no text.
    QLabel* lblKeysNote;
    void setKeysNote(const QString& text);

    // The folder chooser behind "...": sets the destination to the chosen
    // folder, or to the home folder when the chooser is cancelled.
    void BrowseForDestination();

  private:
    void destinationLeft();
};

// The fallback destination: the user's home folder.
QString HomeFolder();

} // namespace tavrel::app
