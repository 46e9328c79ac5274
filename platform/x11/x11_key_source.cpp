/*
 * Adapts the key observer to the KeySource interface: Connect wraps a connected observer, Bind
 * keeps a copy of the bindings and always reports success, and ReadEvents checks each observed key
 * event against that copy.
 */
#include "platform/x11/x11_key_source.h"

namespace tavrel::platform::x11 {

std::unique_ptr<X11KeySource> X11KeySource::Connect(const std::string& name) {
    auto observer = X11KeyObserver::Connect(name);
    if (!observer) {
        return nullptr;
    }
    return std::unique_ptr<X11KeySource>(new X11KeySource(std::move(observer)));
}

bool X11KeySource::Bind(std::span<const Binding> bindings) {
    bindings_.assign(bindings.begin(), bindings.end());
    return true;
}

bool X11KeySource::ReadEvents(const KeyListener& listener) {
    return observer_->ReadEvents([this, &listener](const KeyEvent& event) {
        // For the same event, mayFire is called before fired, and each call is skipped when the
        // listener leaves that callback empty.
        if (IsBoundKeyDown(bindings_, event) && listener.mayFire) {
            listener.mayFire();
        }
        if (const auto command = CommandOf(bindings_, event); command && listener.fired) {
            listener.fired(*command);
        }
    });
}

} // namespace tavrel::platform::x11
