#pragma once

#include "capture/settings.h"

#include <cstdint>
#include <string>

namespace tavrel::capture {

// What a capture needs of the window that runs it: the option values at this
// moment, the running number, and the title that serves as status line.
class SaveContext {
  public:
    virtual ~SaveContext() = default;

    virtual Settings settings() const = 0;
    virtual std::int16_t& captureCounter() = 0;
    // Writes the counter into the start-number box (whose rule leaves the
    // counter as it is).
    virtual void showStartNumber(std::int16_t counter) = 0;
    // The title shows the text of a language line after the fixed prefix.
    virtual void showStatus(int languageLine) = 0;
    // The title shows that a capture made no file: the language's failure text
    // where the language has one, otherwise the given text.
    virtual void showFailure(const std::string& fallbackText) = 0;
    // A capture's file is complete under its name, which path gives: what
    // follows a capture (the clipboard, a notice) takes the picture from it.
    virtual void captureSaved(const std::string& path) = 0;
};

} // namespace tavrel::capture
