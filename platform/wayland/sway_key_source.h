#pragma once

#include "platform/key_source.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrel::platform {

class SwayIpc;

// Capture keys under sway. A Wayland program hears no key while another
// program has the focus, so the chords are bound in sway itself, at run time
// over its IPC, to a command that does nothing ("nop") but names the
// program's command (platform/wayland/sway_key_bindings.h); sway then reports
// every use of the binding as an event. sway takes a bound chord: the focused
// program does not get it. The bindings go with the source.
class SwayKeySource final : public KeySource {
  public:
    // Null when the IPC socket cannot be reached.
    static std::unique_ptr<SwayKeySource> Connect(const std::string& swaySocket);
    ~SwayKeySource() override;
    SwayKeySource(const SwayKeySource&) = delete;
    SwayKeySource& operator=(const SwayKeySource&) = delete;

    int fileDescriptor() const override;
    bool ReadEvents(const KeyListener& listener) override;
    bool Bind(std::span<const Binding> bindings) override;

  private:
    SwayKeySource(std::unique_ptr<SwayIpc> commands, std::unique_ptr<SwayIpc> events);
    void Unbind();

    std::unique_ptr<SwayIpc> commands_;
    std::unique_ptr<SwayIpc> events_;
    std::string tag_; // tells this program's bindings from every other's
    std::vector<std::string> bound_;
};

} // namespace tavrel::platform
