#pragma once

#include <memory>
#include <string>

namespace tavrel::capture {

// The short sound that marks a capture. Playing returns at once; the sound
// goes on in the background.
class CaptureSound {
  public:
    CaptureSound();
    ~CaptureSound();
    CaptureSound(const CaptureSound&) = delete;
    CaptureSound& operator=(const CaptureSound&) = delete;

    // Plays the wave file, or the desktop sound theme's capture sound where
    // the file is missing. False when nothing could be played (no sound
    // device): a capture is not worse for it, so callers may ignore it.
    bool Play(const std::string& wavePath);

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

} // namespace tavrel::capture
