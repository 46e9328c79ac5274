#pragma once

#include "platform/key_codes.h"

#include <cstdint>
#include <functional>
#include <span>

namespace tavrel::platform {

// What the capture keys ask for.
enum class Command {
    StandardCapture,
    ToggleAuto, // Alt with the standard-capture key: switches the automatic capture
    RegionCapture,
    ItemCapture,
};

// A capture key (platform/key_codes.h), alone or with Alt.
struct Chord {
    std::int32_t key = kKeyCodeNone;
    bool alt = false;
    friend bool operator==(const Chord&, const Chord&) = default;
};

// One chord and the command it gives.
struct Binding {
    Command command = Command::StandardCapture;
    Chord chord;
    friend bool operator==(const Binding&, const Binding&) = default;
};

// What a key source tells, in the order it happened.
struct KeyListener {
    // A command may follow soon: a capture can get ready meanwhile.
    std::function<void()> mayFire;
    std::function<void(Command)> fired;
};

// Where the capture keys come from. How each desktop lets a program have
// global keys differs, and so does what the focused application sees:
// - X11 watches every key of the display and takes none: the focused
//   application gets the capture keys as well. The rules that turn keys into
//   commands live in the source: a command fires when its key is released on a
//   keyboard (not sent by a program), Alt held at that moment making the
//   standard key ToggleAuto; a held key's repeats fire nothing; the keypad
//   digits count only while Num Lock is on. mayFire comes when a bound key
//   goes down.
// - sway binds the chords (bindsym) and keeps them: the focused application
//   does not get them. sway tells of a binding as its chord goes down, so a
//   command fires on the press; mayFire comes right before it.
// - The desktop portal's GlobalShortcuts, a later source, would bind each
//   command as a shortcut and report a shortcut by its id; the chords there
//   are only what the program suggests to the user.
class KeySource {
  public:
    virtual ~KeySource() = default;
    // Becomes readable when something waits to be read.
    virtual int fileDescriptor() const = 0;
    // Reads everything waiting and tells the listener in order. The
    // listener may run nested event loops that read again. Returns false
    // once the desktop is lost: nothing will come any more.
    virtual bool ReadEvents(const KeyListener& listener) = 0;
    // The chords the program acts on, told again whenever the user changes
    // them; they replace the ones before. A chord bound twice gives the
    // command of its first binding. False when the desktop refused them.
    virtual bool Bind(std::span<const Binding> bindings) = 0;
};

} // namespace tavrel::platform
