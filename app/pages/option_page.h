#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

namespace tavrel::capture {
struct FieldCorrection;
}

namespace tavrel::persist {
class LanguageStrings;
}

namespace tavrel::app {

// One option page of the main window: a borderless panel with a title and a
// separator line under it. Pages are placed and shown by the main window.
class OptionPage : public QWidget {
    Q_OBJECT
  public:
    OptionPage(const QString& title, int heightTwips, const persist::LanguageStrings& texts,
               QWidget* parent);

    QLabel* titleLabel() const { return title_; }
    // imgLine(i): a sunken line until a theme gives it a picture.
    QLabel* separator() const { return line_; }

  protected:
    // Shows a message box with texts of the loaded language.
    void showMessage(int textLine, bool errorIcon);
    const persist::LanguageStrings& texts() const { return texts_; }

    // Shows the correction's message, if any, then sets the field's new text.
    void applyCorrection(QLineEdit* field, const capture::FieldCorrection& correction);

    // Helpers that create a control on the page at a place in pixels.
    QLabel* addLabel(const QString& text, int x, int y, int width = -1, int height = 16);

  private:
    const persist::LanguageStrings& texts_;
    QLabel* title_;
    QLabel* line_;
};

} // namespace tavrel::app
