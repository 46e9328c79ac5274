#include "triggers/mod_hook.h"

#include <QSocketNotifier>

namespace tavrel::triggers {

modHook::modHook(Run run, Connect connect, QObject* parent)
    : QObject(parent), run_(std::move(run)), connect_(std::move(connect)) {}

modHook::~modHook() {
    RemoveHook();
}

void modHook::InstallHook() {
    if (IsHookInstalled()) {
        return;
    }
    hookHandle_ = connect_ ? connect_() : nullptr;
    if (!hookHandle_) {
        return;
    }
    // The source's descriptor wakes the event loop only when the desktop has
    // something to say: no polling, nothing runs while no key is used.
    KeysChanged();
    notifier_ = new QSocketNotifier(hookHandle_->fileDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &modHook::readEvents);
}

void modHook::KeysChanged() {
    if (!hookHandle_) {
        return;
    }
    hookHandle_->Bind(bindings());
}

void modHook::RemoveHook() {
    if (!IsHookInstalled()) {
        return;
    }
    notifier_->setEnabled(false);
    // The notifier may be the one whose signal is running right now.
    notifier_->deleteLater();
    notifier_ = nullptr;
    if (readDepth_ > 0) {
        retired_.push_back(std::move(hookHandle_));
    }
    hookHandle_.reset();
}

void modHook::readEvents() {
    platform::KeySource* source = hookHandle_.get();
    if (source == nullptr) {
        return;
    }
    const auto current = [this, source] { return hookHandle_.get() == source; };
    const platform::KeyListener listener{
        [this, current] {
            if (current() && pressWatcher_) {
                pressWatcher_();
            }
        },
        [this, current](platform::Command command) {
            if (current() && run_) {
                run_(command);
            }
        },
    };
    ++readDepth_;
    const bool connected = source->ReadEvents(listener);
    --readDepth_;
    if (!connected && current()) {
        // A lost connection stays readable for ever; watching it would spin.
        RemoveHook();
    }
    if (readDepth_ == 0) {
        retired_.clear();
    }
}

} // namespace tavrel::triggers
