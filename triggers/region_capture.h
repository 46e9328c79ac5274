#pragma once

#include "capture/captured_picture.h"
#include "platform/display.h"
#include "platform/window_system.h"

#include <QPointer>
#include <functional>
#include <vector>

namespace tavrel::capture {
class SaveContext;
}

namespace tavrel::triggers {

class frmRect;

// The region capture command: freezes the primary monitor into the overlay
// and hands the rectangle dragged on it to saving.
class RegionCapture {
  public:
    // Saves a picture with its resize flag.
    using Save = std::function<void(capture::CapturedPicturePtr, bool resize)>;

    // display: the null display where none could be reached (the capture
    // then reports failure); windowSystem: the one the overlay is shown on.
    // showMainWindow runs when the user cancels.
    RegionCapture(platform::Display& display, platform::WindowSystem& windowSystem,
                  const capture::SaveContext& context, Save save,
                  std::function<void()> showMainWindow);
    ~RegionCapture();
    RegionCapture(const RegionCapture&) = delete;
    RegionCapture& operator=(const RegionCapture&) = delete;

    // Freezes the screen and shows the overlay; returns once it is shown. While
    // an overlay waits for its drag, it is only brought forward: its frozen
    // screen stays, rather than a new one that would show the overlay itself.
    void StartRegionCapture();
    // The overlay waiting for or following a drag; null when none does.
    frmRect* overlay() const;

  private:
    void ShowFrozen(capture::CapturedPicturePtr picture, platform::Rect monitor,
                    std::vector<platform::Rect> screens);

    platform::Display& display_;
    platform::WindowSystem& windowSystem_;
    const capture::SaveContext& context_;
    Save save_;
    std::function<void()> showMainWindow_;
    QPointer<frmRect> frmRect_;
    bool starting_ = false;
};

} // namespace tavrel::triggers
