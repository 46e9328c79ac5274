#pragma once

#include "capture/capture_sound.h"
#include "capture/captured_picture.h"
#include "capture/option_lists.h"
#include "capture/pending_capture.h"

#include <chrono>
#include <functional>
#include <string>

namespace tavrel::capture {

class SaveContext;

// Turns every grabbed picture into a file: names it, resizes and encodes it as
// the options say, writes it whole or not at all, then sounds, advances the
// running number and reports in the title.
class CaptureSaver {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // soundFile: the capture sound beside the program. fileSystem: the calls
    // that bring a written capture to its name (the system's but in tests).
    CaptureSaver(
        SaveContext& context, std::string soundFile,
        Clock clock = [] { return std::chrono::system_clock::now(); },
        FileSystemCalls fileSystem = SystemFileSystemCalls());

    // Takes the picture over: it is released when this returns. Returns true
    // when a file was written.
    bool SaveCapture(CapturedPicturePtr picture, bool resize, InterpolationMode mode);

  private:
    SaveContext& context_;
    std::string soundFile_;
    Clock clock_;
    FileSystemCalls fileSystem_;
    CaptureSound sound_;
};

} // namespace tavrel::capture
