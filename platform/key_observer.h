#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tavrel::platform {

// One key going down or up, on whichever keyboard and in whichever
// application it happened.
struct KeyEvent {
    // 112 ... 123 for F1 ... F12, 97 ... 105 for the keypad digits 1 ... 9
    // (read as digits only while Num Lock is on), 0 for every other key.
    std::int32_t keyCode = 0;
    bool released = false;
    bool altHeld = false;      // either Alt key, or AltGr, was down at that moment
    bool fromSoftware = false; // the key was sent by a program, not typed
};

// A capture key, alone or with Alt.
struct WatchedKey {
    std::int32_t keyCode = 0;
    bool withAlt = false;
    friend bool operator==(const WatchedKey&, const WatchedKey&) = default;
};

// Watches every key of the desktop without taking any key from anybody: the
// application with the focus gets its keys as always, also while another
// application holds the keyboard.
class KeyObserver {
  public:
    virtual ~KeyObserver() = default;
    // Becomes readable when events wait to be read.
    virtual int fileDescriptor() const = 0;
    // Reads every waiting event and reports the key events in their order.
    // report may run nested event loops that read again. Returns false once
    // the display connection is lost: nothing will come any more.
    virtual bool ReadEvents(const std::function<void(const KeyEvent&)>& report) = 0;
    // The keys the program acts on, told again whenever they change. Where
    // the desktop must be told which keys to pass on, only these are
    // reported; an observer that hears every key needs no list. False when
    // the desktop refused them.
    virtual bool Watch(const std::vector<WatchedKey>& /*keys*/) { return true; }
};

} // namespace tavrel::platform
