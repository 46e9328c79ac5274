#pragma once

#include "app/frm_main.h"
#include "platform/display.h"

#include <thread>

namespace tavrel::app {

// Readies the first capture when a capture key first goes down, so that it
// finds everything ready at the key's release. Where the desktop reports the
// press with the release (platform::Abilities::pressAndReleaseApart) there is
// no moment in between: the first standard capture readies the image library
// as it starts, while it reads the screen. Readied are the image library, its
// saver and buffers on a thread of their own, and meanwhile, ahead of a key's
// release only, on the window's thread, the grab's shared memory, which the
// display server and this program each touch once: read right before the
// capture's own read it would be only a second read of the screen, and where
// another process is asked (the desktop portal), a second request. Not at start-up: loaded, the
// library keeps some 20 MB resident for as long as the program waits unused. Fresh memory costs
// more to touch the first time than the copy and encode that fill it.
class FirstCapturePreparation {
  public:
    // display: the window's (the null display where there is none).
    FirstCapturePreparation(frmMain& window, platform::Display& display);
    // Waits for the preparing thread.
    ~FirstCapturePreparation();
    FirstCapturePreparation(const FirstCapturePreparation&) = delete;
    FirstCapturePreparation& operator=(const FirstCapturePreparation&) = delete;

  private:
    void prepare(bool warmGrab);

    frmMain& window_;
    platform::Display& display_;
    std::thread thread_;
};

} // namespace tavrel::app
