#pragma once

#include "platform/key_observer.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrel::platform {

class SwayIpc;

// Capture keys under sway. A Wayland program hears no key while another
// program has the focus, so the keys are bound in sway itself, at run time
// over its IPC, to a command that does nothing ("nop"); sway then reports
// every use of the binding as an event. The bindings go with the observer.
// Unlike on X11, sway takes a bound key: the focused program does not get it.
class SwayKeyObserver final : public KeyObserver {
  public:
    // Null when the IPC socket cannot be reached.
    static std::unique_ptr<SwayKeyObserver> Connect(const std::string& swaySocket);
    ~SwayKeyObserver() override;

    int fileDescriptor() const override;
    bool ReadEvents(const std::function<void(const KeyEvent&)>& report) override;
    bool Watch(const std::vector<WatchedKey>& keys) override;

  private:
    SwayKeyObserver(std::unique_ptr<SwayIpc> commands, std::unique_ptr<SwayIpc> events);
    void Unbind();

    std::unique_ptr<SwayIpc> commands_;
    std::unique_ptr<SwayIpc> events_;
    std::string tag_; // tells this program's bindings from every other's
    std::vector<std::string> bound_;
};

// sway's name of a key code ("F12", "KP_7"); empty for a code it has none for.
std::string SwayKeyName(std::int32_t keyCode);

} // namespace tavrel::platform
