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
    status_.showLine(languageLine);
}

void WindowSaveContext::showFailure(const std::string& fallbackText) {
    status_.showFailure(fallbackText);
}

} // namespace tavrel::app
