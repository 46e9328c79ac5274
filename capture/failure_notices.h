#pragma once

namespace tavrel::capture {

// Which failed captures are told beyond the title while the main window is
// hidden. Each capture asked for by hand is answered; a run of failing ticks
// of the auto-capture timer is told once, so that a message does not come
// every few seconds. A capture that succeeds, or the timer switched on or off,
// ends the run.
class FailureNotices {
  public:
    // The title showed a language line (a status, not a failure).
    void statusShown(int languageLine);
    // Whether a capture that made no file now is to be told.
    bool mayTell(bool timerRunning) const { return !timerRunning || !toldInRun_; }
    // A failure was told (a failure while the window is shown is not: the
    // title says it, and hiding the window later must still tell the run).
    void told() { toldInRun_ = true; }

  private:
    bool toldInRun_ = false;
};

} // namespace tavrel::capture
