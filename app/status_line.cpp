#include "app/status_line.h"

#include "persist/language_strings.h"

#include <QWidget>

namespace tavrel::app {

StatusLine::StatusLine(QWidget& window, const persist::LanguageStrings& texts)
    : window_(window), texts_(texts) {}

void StatusLine::showLine(int languageLine) {
    window_.setWindowTitle(prefix() + QString::fromStdString(texts_.line(languageLine)));
}

void StatusLine::showFailure(const std::string& fallbackText) {
    const std::string& text = texts_.line(persist::line::kCaptureFailed);
    window_.setWindowTitle(prefix() + QString::fromStdString(text.empty() ? fallbackText : text));
}

} // namespace tavrel::app
