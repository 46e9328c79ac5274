#pragma once

#include "platform/display.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace tavrel::triggers {

// What the program's own windows (the outline, the picker) showed over parts
// of a window about to be captured. Taken off the screen, they can stay in
// its pixels for a while: a compositor repaints in its next frame, and where
// a window has no background the server leaves the old pixels until its
// program redraws them. The capture waits until they are gone. Only a
// display that reads at once can be watched so: where the answer comes later
// nothing is remembered and nothing waited for.
class CoveredParts {
  public:
    explicit CoveredParts(platform::Display& display) : display_(display) {}

    // Remembers how the part of `area` inside `captured` looks now.
    void Remember(platform::Rect area, platform::Rect captured);
    // Returns once each remembered part looks different from then, or after
    // `limit`: a window may show just what covered it.
    void WaitUntilRepainted(std::chrono::milliseconds limit);

  private:
    struct Part {
        platform::Rect rect;
        std::vector<std::uint8_t> pixels;
    };
    // The rows of the pixels read there, packed; empty when none could be.
    std::vector<std::uint8_t> Read(platform::Rect rect);

    platform::Display& display_;
    std::vector<Part> parts_;
};

} // namespace tavrel::triggers
