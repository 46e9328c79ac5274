#pragma once

#include "tests/support/headless_sway.h"
#include "tests/support/test_desktop.h"
#include "tests/support/virtual_pointer.h"

#include <map>
#include <memory>
#include <sys/types.h>

namespace tavrel::platform {
class ScreenCopier;
}

namespace tavrel::test {

// The test desktop on headless sway: floating colour windows placed over IPC,
// the pointer a virtual one, the screen read back through wlr-screencopy on a
// Wayland connection of the test's own. Other desktops on sway build on it.
class SwayTestDesktop : public TestDesktop {
  public:
    static std::unique_ptr<TestDesktop> Start(const std::vector<Monitor>& monitors);
    ~SwayTestDesktop() override;

    bool pointerInEveryCopy() const override { return true; }
    std::optional<Shown> ShowWindow(const std::string& name, std::uint32_t colour,
                                    platform::Rect place) override;
    bool CloseWindow(const std::string& name) override;
    bool Focus(const std::string& name) override;
    bool MovePointer(platform::Point at) override;
    std::optional<Picture> ReadScreen(platform::Rect area) override;
    platform::Backend MakeBackend() override;
    bool typesAsAKeyboard() const override { return true; }
    bool TypeChord(platform::Chord chord) override;
    std::optional<bool> HoldsChord(platform::Chord chord) override;
    bool PressPointer(bool down) override;
    std::optional<ProgramProcess::Desktop> ProgramDesktop() override;
    std::vector<ProgramView> ProgramWindows(pid_t pid) override;

  protected:
    SwayTestDesktop();
    // Starts sway with one output per monitor; false, with a message on
    // stderr, when it does not.
    bool Setup(const std::vector<Monitor>& monitors);
    HeadlessSway& sway() { return *sway_; }

  private:
    std::unique_ptr<HeadlessSway> sway_;
    // Declared after sway: they go before it.
    std::unique_ptr<platform::ScreenCopier> copier_;
    std::unique_ptr<VirtualPointer> pointer_;
    std::map<std::string, pid_t> windows_;
};

} // namespace tavrel::test
