#pragma once

#include "capture/save_context.h"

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

  private:
    const OptionPages& pages_;
    StatusLine& status_;
    std::int16_t& counter_;
};

} // namespace tavrel::app
