#pragma once

#include <QDialog>

class QLabel;

namespace tavrel::persist {
class LanguageStrings;
}

namespace tavrel::app {

// The about window: the product's name, version, author, web address and a
// short description, each with a caption in the chosen language. A small
// fixed window with only a close box.
class frmAbout : public QDialog {
    Q_OBJECT
  public:
    // Loads the window: the version and the texts of the loaded language.
    explicit frmAbout(const persist::LanguageStrings& texts, QWidget* parent = nullptr);

    QLabel* lblDiretorio;
    QLabel* lblVersao;
    QLabel* lblVerVal;
    QLabel* lblCriado;
    QLabel* Label6;
    QLabel* lblSite;
    QLabel* Label7;
    QLabel* lblAboutDesc;
    QLabel* lblDesc;

  protected:
    // The window's background picture.
    void paintEvent(QPaintEvent* event) override;

  private:
    void Load(const persist::LanguageStrings& texts);
    void FitDescription();
};

// The version as the about window shows it, "1.2.34 beta".
QString AboutVersionText();

// Opens a new about window over parent and returns when the user has closed
// it. Each opening loads the window again, so it shows the language chosen
// by then.
void ShowAbout(QWidget* parent, const persist::LanguageStrings& texts);

} // namespace tavrel::app
