#pragma once

#include "platform/key_source.h"
#include "platform/x11/x11_key_observer.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrel::platform::x11 {

// The capture keys of an X11 display: every key is watched, none is taken,
// and the rules of platform/x11/key_rules.h make commands of them.
class X11KeySource final : public KeySource {
  public:
    // The display named by DISPLAY (or the given name). Null when it cannot
    // be reached or offers no way to watch its keys.
    static std::unique_ptr<X11KeySource> Connect(const std::string& name = {});

    int fileDescriptor() const override { return observer_->fileDescriptor(); }
    bool ReadEvents(const KeyListener& listener) override;
    // Only remembers them: every key is watched anyway.
    bool Bind(std::span<const Binding> bindings) override;

  private:
    explicit X11KeySource(std::unique_ptr<X11KeyObserver> observer)
        : observer_(std::move(observer)) {}

    std::unique_ptr<X11KeyObserver> observer_;
    std::vector<Binding> bindings_;
};

} // namespace tavrel::platform::x11
