#pragma once

#include "platform/display.h"

#include <memory>

namespace tavrel::platform {

// No desktop: where none could be reached, or none is wanted. It knows no
// window and reads no pixels, so every capture on it fails and says so, as a
// capture that finds its window gone does.
class NullDisplay final : public Display {
  public:
    // No desktop at all: no keys either.
    NullDisplay();
    // Standing in for a desktop whose screen cannot be read: its keys and
    // clipboard still work as they do there.
    explicit NullDisplay(const Abilities& desktop);

    Abilities abilities() const override { return abilities_; }
    WindowId root() const override { return 0; }
    Rect primaryMonitor() override { return {}; }
    WindowId activeWindow() override { return 0; }
    std::optional<Rect> outerRect(WindowId /*window*/) override { return std::nullopt; }
    std::optional<Rect> clientRect(WindowId /*window*/) override { return std::nullopt; }
    WindowId windowUnderPointer() override { return 0; }
    std::optional<Point> pointerPosition() override { return std::nullopt; }
    bool isChildOrOwned(WindowId /*window*/) override { return false; }
    void readScreenThen(Rect /*area*/, PixelsRead done) override { done(std::nullopt); }

  private:
    Abilities abilities_;
};

// The display itself, or the null display standing in for the desktop whose
// abilities are given, where there is none.
std::unique_ptr<Display> OrNullDisplay(std::unique_ptr<Display> display, const Abilities& desktop);

} // namespace tavrel::platform
