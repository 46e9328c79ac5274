#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace tavrel::platform {

// Tells the releases of a key held down from those of a tap, for keyboards
// that repeat a held key as a release followed at once by a press (a nested
// X server, a remote desktop client). A keyboard repeats a held key only once
// its repeat delay has passed since the press, so a release sooner than that
// is a tap and is known at once; only later releases are worth waiting for to
// see whether a press of the same key follows. Times are the display
// server's, in milliseconds; they wrap.
class KeyRepeats {
  public:
    // A repeat's press follows its release within this time; nobody lets go
    // of a key and presses it again this fast.
    static constexpr std::uint32_t kRepeatGapMs = 20;

    struct KeyEvent {
        std::uint8_t key;
        bool press;
        std::uint32_t time;
    };

    // The server's repeat delay; 0 when unknown, which makes every release a
    // possible repeat.
    void SetRepeatDelay(std::uint32_t ms) { repeatDelay_ = ms; }

    void Pressed(std::uint8_t key, std::uint32_t time);
    // Whether a release followed by this key event was a repeat.
    static bool IsRepeat(std::uint8_t key, std::uint32_t time, const KeyEvent& next);
    // Whether a release with no key event after it yet may still be a repeat.
    // False for a tap: it needs no waiting.
    bool MayRepeat(std::uint8_t key, std::uint32_t time) const;
    // Records a release; unseen when it was taken for a tap because
    // MayRepeat said so, before anything followed it.
    void Released(std::uint8_t key, std::uint32_t time, bool unseen);

    // The delay a release must come within to be taken for a tap unseen.
    std::uint32_t tapLimit() const;

  private:
    struct Times {
        std::optional<std::uint32_t> heldSince;  // the press that began the hold
        std::optional<std::uint32_t> releasedAt; // when the last event was a release
        bool unseen = false;                     // that release was taken for a tap unseen
    };
    std::array<Times, 256> keys_{};
    std::uint32_t repeatDelay_ = 0;
    // The shortest first repeat seen from a keyboard that repeats sooner than
    // the server's delay says: its repeats come from elsewhere.
    std::optional<std::uint32_t> seenDelay_;
};

} // namespace tavrel::platform
