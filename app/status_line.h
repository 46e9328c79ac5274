#pragma once

#include <QString>
#include <string>

class QWidget;

namespace tavrel::persist {
class LanguageStrings;
}

namespace tavrel::app {

// The main window's title, which serves as the program's status line: the
// fixed prefix followed by a status text of the loaded language.
class StatusLine {
  public:
    StatusLine(QWidget& window, const persist::LanguageStrings& texts);

    static QString prefix() { return QStringLiteral("Tavrel Screenshot - "); }

    void showLine(int languageLine);
    // A text of no language line (a file error, as the system words it).
    void showText(const QString& text);
    // A capture that made no file: the language's failure text (line 89)
    // where it has one, then the reason. Returns the text shown after the
    // prefix.
    QString showFailure(const std::string& reason);

  private:
    QWidget& window_;
    const persist::LanguageStrings& texts_;
};

} // namespace tavrel::app
