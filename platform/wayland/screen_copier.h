#pragma once

#include "platform/geometry.h"
#include "platform/pixels.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::platform {

// Reads the screens of a wlroots compositor (sway, Hyprland, river, labwc...)
// through wlr-screencopy, on a Wayland connection of its own so that the
// toolkit's connection never waits for it.
class ScreenCopier {
  public:
    struct Output {
        std::string name; // "HEADLESS-1", "DP-2": the compositor's names
        Rect layout;      // in the desktop's layout (logical) coordinates
    };

    // Null when the compositor cannot be reached or offers no screencopy.
    // display: a name or an absolute socket path, as WAYLAND_DISPLAY holds.
    static std::unique_ptr<ScreenCopier> Connect(const std::string& display);
    ~ScreenCopier();
    ScreenCopier(const ScreenCopier&) = delete;
    ScreenCopier& operator=(const ScreenCopier&) = delete;

    // The outputs as they are now (outputs come and go while the program runs).
    std::vector<Output> outputs();
    // The pixels of `area` (layout coordinates) as the outputs show them,
    // parts on no output black. An output drawn at a scale above 1 gives
    // more pixels than its layout size: the picture takes the scale of the
    // output under the area's top-left corner, so a capture of one screen has
    // exactly that screen's pixels. Empty when a copy fails. withPointer has
    // the compositor draw the pointer into the copy.
    std::optional<GrabbedPixels> Read(Rect area, bool withPointer = false);

  private:
    ScreenCopier();
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tavrel::platform
