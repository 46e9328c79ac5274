#include "app/status_line.h"

#include "persist/language_strings.h"

#include <QWidget>

namespace tavrel::app {

StatusLine::StatusLine(QWidget& window, const persist::LanguageStrings& texts)
    : window_(window), texts_(texts) {}

void StatusLine::showLine(int languageLine) {
    window_.setWindowTitle(prefix() + QString::fromStdString(texts_.line(languageLine)));
}

void StatusLine::showText(const QString& text) {
    window_.setWindowTitle(prefix() + text);
}

QString StatusLine::showFailure(const std::string& reason) {
    const std::string& line = texts_.line(persist::line::kCaptureFailed);
    // The reason is what tells one failure from another (a missing folder, a
    // full disk), so it follows the language's text.
    const QString text = QString::fromStdString(line.empty() ? reason : line + " - " + reason);
    window_.setWindowTitle(prefix() + text);
    return text;
}

} // namespace tavrel::app
