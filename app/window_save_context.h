#pragma once

#include "capture/failure_notices.h"
#include "capture/save_context.h"

#include <QString>
#include <functional>
#include <string>

namespace tavrel::app {

class OptionPages;
class StatusLine;

// What a capture reads from and shows in the main window.
class WindowSaveContext : public capture::SaveContext {
  public:
    WindowSaveContext(const OptionPages& pages, StatusLine& status, std::int16_t& counter)
        : pages_(pages), status_(status), counter_(counter) {}

    capture::Settings settings() const override;
    std::int16_t& captureCounter() override { return counter_; }
    void showStartNumber(std::int16_t counter) override;
    void showStatus(int languageLine) override;
    void showFailure(const std::string& fallbackText) override;
    void captureSaved(const std::string& path) override;

    // A failure is also handed to tell (with the text the title shows), as
    // FailureNotices allows; tell answers whether it reached the user.
    void tellFailuresWith(std::function<bool()> timerRunning,
                          std::function<bool(const QString& text)> tell);
    // What the last capture left: the path of its file, or why it wrote
    // none (the reason, whatever the status line shows).
    void forgetLastCapture() {
        lastSaved_.clear();
        lastFailure_.clear();
    }
    const std::string& lastSaved() const { return lastSaved_; }
    const std::string& lastFailure() const { return lastFailure_; }
    // What follows each saved capture, given the file's path.
    void followSavesWith(std::function<void(const QString& path)> follow) {
        follow_ = std::move(follow);
    }

  private:
    const OptionPages& pages_;
    StatusLine& status_;
    std::int16_t& counter_;
    capture::FailureNotices notices_;
    std::function<bool()> timerRunning_;
    std::function<bool(const QString&)> tell_;
    std::function<void(const QString&)> follow_;
    std::string lastSaved_;
    std::string lastFailure_;
};

} // namespace tavrel::app
