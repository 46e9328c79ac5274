/*
 * Backs capture::SaveContext with the main window. Settings come from the option pages, and the
 * start number goes to the capture page. Status and failure lines go to the status line, and the
 * last saved path or failure text is kept. Callbacks left empty are skipped.
 */
#include "app/window_save_context.h"

#include "app/pages/option_pages.h"
#include "app/status_line.h"

namespace tavrel::app {

capture::Settings WindowSaveContext::settings() const {
    return pages_.settings();
}

void WindowSaveContext::showStartNumber(std::int16_t counter) {
    pages_.capture->txtInicio->setText(QString::number(counter));
}

void WindowSaveContext::showStatus(int languageLine) {
    notices_.statusShown(languageLine);
    status_.showLine(languageLine);
}

void WindowSaveContext::showFailure(const std::string& fallbackText) {
    lastFailure_ = fallbackText;
    const QString text = status_.showFailure(fallbackText);
    // notices_ records told() only when tell_ answers that the text reached the user.
    if (tell_ && notices_.mayTell(timerRunning_()) && tell_(text)) {
        notices_.told();
    }
}

void WindowSaveContext::captureSaved(const std::string& path) {
    lastSaved_ = path;
    if (follow_) {
        follow_(QString::fromStdString(path));
    }
}

void WindowSaveContext::tellFailuresWith(std::function<bool()> timerRunning,
                                         std::function<bool(const QString& text)> tell) {
    timerRunning_ = std::move(timerRunning);
    tell_ = std::move(tell);
}

} // namespace tavrel::app
