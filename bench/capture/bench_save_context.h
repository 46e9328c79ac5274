#pragma once

#include "capture/save_context.h"

#include <cstdio>
#include <string>

namespace tavrel::bench {

// The window's part of saving, for benchmarks: settings as given, the
// counter in memory, failures on stderr and remembered.
class BenchSaveContext : public capture::SaveContext {
  public:
    capture::Settings values;
    std::int16_t counter = 0;
    bool failed = false;
    capture::Settings settings() const override { return values; }
    std::int16_t& captureCounter() override { return counter; }
    void showStartNumber(std::int16_t) override {}
    void showStatus(int) override {}
    void showFailure(const std::string& text) override {
        std::fprintf(stderr, "capture failed: %s\n", text.c_str());
        failed = true;
    }
    void captureSaved(const std::string&) override {}
};

} // namespace tavrel::bench
