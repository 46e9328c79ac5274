#pragma once

namespace tavrel::platform {

// How the capture keys reach the program.
enum class KeyAccess {
    Watched,        // every key is seen, none is taken (X11)
    BoundByDesktop, // the desktop binds the keys for the program and keeps them
    None,           // the desktop lets no program watch keys
};

// What a desktop can do, stated in full by each one: callers ask for these,
// never for the kind of desktop. No member has a default, so that a desktop
// added later must say each.
struct Abilities {
    // The screen can be read at all: every desktop but the null one. Without
    // it a capture fails at once, before anything is shown for it.
    bool readsScreen;
    // The pointer can be followed over every window (windowUnderPointer,
    // pointerPosition), and an outline can be shown over the live desktop.
    // Without it windows are picked on a frozen picture of the screen, from
    // the places windows() tells.
    bool tracksPointer;
    // windows() tells where the windows are, so that one can be picked on a
    // frozen picture.
    bool listsWindows;
    // activeWindow() tells the window with the focus.
    bool knowsActiveWindow;
    // readScreenWithPointerThen has the compositor put the pointer into the
    // copy; elsewhere the pointer is drawn from pointerImage().
    bool copiesPointer;
    // Monitors are told in device pixels and the program's windows place
    // themselves over them (X11). Otherwise the monitors the program's
    // windows cover are the toolkit's screens, in layout units, and the
    // compositor shows a window full screen where it is asked to (Wayland).
    bool monitorsInDevicePixels;
    // The clipboard takes a picture while the program has no focused window
    // (hidden in the notification area). Most Wayland compositors give the
    // clipboard only to the program with the keyboard focus.
    bool clipboardWhileHidden;
    // A capture key's press is heard a moment before its release, so that
    // the first capture can get ready in between. Where the desktop reports
    // only the binding that fired, both come at once.
    bool pressAndReleaseApart;
    KeyAccess keys;

    friend bool operator==(const Abilities&, const Abilities&) = default;
};

} // namespace tavrel::platform
