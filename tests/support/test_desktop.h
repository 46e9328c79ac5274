#pragma once

#include "platform/backend.h"
#include "platform/geometry.h"
#include "platform/key_source.h"
#include "tests/support/program_process.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tavrel::test {

// One private desktop for a test, whatever serves it (Xvfb with openbox,
// headless sway, memory): monitors, windows of one colour, the focus, the
// pointer, and a way to read the screen that does not go through the program,
// so that the same test can hold every backend to the display's contract.
class TestDesktop {
  public:
    struct Monitor {
        platform::Rect layout; // layout coordinates
        double scale = 1;      // device pixels per layout unit
    };
    // A window the desktop shows, as the test knows it.
    struct Shown {
        std::string name;
        platform::Rect frame; // what the desktop gave it, decorations included
    };
    // Pixels as 0x00RRGGBB, row after row.
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
        std::uint32_t at(int x, int y) const {
            return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)];
        }
    };

    virtual ~TestDesktop() = default;

    // Every copy of the screen has the pointer in it, asked for or not (a
    // headless wlroots output draws it into its own picture).
    virtual bool pointerInEveryCopy() const = 0;

    // The monitors it was started with, the primary one first.
    const std::vector<Monitor>& monitors() const { return monitors_; }

    // The monitor a program on this desktop is told is the primary one.
    // Wayland has no primary output: where a program learns its monitors from
    // the toolkit alone, the toolkit names one.
    virtual platform::Rect primaryForPrograms() const { return monitors_.front().layout; }

    // Shows a window filled with colour (0xRRGGBB) whose frame's corner is at
    // place's, its content place's size; nothing when it does not show.
    virtual std::optional<Shown> ShowWindow(const std::string& name, std::uint32_t colour,
                                            platform::Rect place) = 0;
    // Closes a window shown before and waits until it is gone.
    virtual bool CloseWindow(const std::string& name) = 0;
    // Gives the window the focus and waits until the desktop says it has it.
    virtual bool Focus(const std::string& name) = 0;
    virtual bool MovePointer(platform::Point at) = 0;
    // Presses or releases the pointer's left button where the pointer is,
    // and returns once the desktop has taken it; false where it cannot.
    virtual bool PressPointer(bool /*down*/) { return false; }
    // The screen in a rectangle of one monitor, read without the program's
    // code, at that monitor's scale; nothing when it cannot be read.
    virtual std::optional<Picture> ReadScreen(platform::Rect area) = 0;
    // The program's backend for this desktop, as the loader makes it.
    virtual platform::Backend MakeBackend() = 0;

    // The backend's reads answer later, from the event loop, as where it asks
    // another process for the pixels; elsewhere before the read returns.
    virtual bool readsAnswerLater() const { return false; }
    // Waits until the condition holds, running meanwhile what the backend
    // needs to answer (the toolkit's event loop); false when it does not
    // hold within a few seconds.
    virtual bool WaitFor(const std::function<bool()>& condition);

    // Keys typed by TypeChord reach programs as from a keyboard a user types
    // on. Where the only keyboard is one a program drives (XTEST), the X11
    // key source rightly ignores them, so nothing could be learnt from it.
    virtual bool typesAsAKeyboard() const { return false; }
    // Presses and releases the chord's key, Alt held around it when the
    // chord says so, and returns once the desktop has taken the keys; false
    // when it cannot.
    virtual bool TypeChord(platform::Chord /*chord*/) { return false; }
    // Whether some program holds the chord, so that the focused window would
    // not get it (a key grab, a compositor binding); nothing where the
    // desktop cannot tell. Asking may take the chord from its holder, as
    // removing a binding is the only way sway tells of one.
    virtual std::optional<bool> HoldsChord(platform::Chord /*chord*/) { return std::nullopt; }

    // How the real program is started on this desktop; nothing where it
    // cannot run there.
    virtual std::optional<ProgramProcess::Desktop> ProgramDesktop() { return std::nullopt; }
    // A window of a program as the desktop shows it: its title, and where
    // its content is (the window manager's frame left out).
    struct ProgramView {
        std::string title;
        platform::Rect rect;
    };
    // The windows the program with this process id shows now.
    virtual std::vector<ProgramView> ProgramWindows(pid_t /*pid*/) { return {}; }

  protected:
    std::vector<Monitor> monitors_;
};

// A kind of desktop: what it can be started with, and how.
struct DesktopKind {
    std::string name;
    // Monitors may have a scale other than 1; a test that needs one skips
    // where they may not.
    bool supportsScales = false;
    // Only one can be started in a process (the toolkit's application and
    // bus are the process's); ctest runs each case in a process of its own.
    bool onePerProcess = false;
    // Starts one with these monitors, the first the primary one; null, with
    // a message on stderr, when it does not start.
    std::function<std::unique_ptr<TestDesktop>(const std::vector<TestDesktop::Monitor>&)> start;
};

// Xvfb with openbox, monitors made with RandR; no scales.
DesktopKind XvfbDesktop();
// The same inside Xephyr, itself a window of Xvfb: keys typed on Xvfb reach
// the programs inside from Xephyr's keyboard, as from a real one.
DesktopKind XephyrDesktop();
// Headless sway, one output per monitor.
DesktopKind SwayDesktop();
// Headless sway read through the desktop portal, as GNOME and KDE are; one
// per process, since the toolkit's application and bus are the process's.
DesktopKind PortalDesktop();
// The in-memory display the tests of the code above the platform use.
DesktopKind FakeDesktop();

// For suites instantiated over desktop kinds: each kind (X11 once, on Xvfb),
// the gtest name of a case's kind, and how gtest prints it.
std::vector<DesktopKind> EveryDesktop();
struct DesktopKindName {
    template <typename ParamInfo> std::string operator()(const ParamInfo& tested) const {
        return tested.param.name;
    }
};
void PrintTo(const DesktopKind& kind, std::ostream* out);
// True for a kind that starts once per process when it was started before in
// this one: the case skips, saying kOncePerProcess.
bool StartedBeforeInThisProcess(const DesktopKind& kind);
inline constexpr const char* kOncePerProcess =
    "this desktop starts once per process: run each case alone, as ctest does";

// The keysym name of a capture key ("F12", "KP_1"), as xdotool, wtype and
// sway name it; empty for kKeyCodeNone.
std::string KeysymName(std::int32_t keyCode);

} // namespace tavrel::test
