#include "triggers/mod_hook.h"

#include <QSocketNotifier>

namespace tavrel::triggers {

namespace {

KeyHookEvent RecordOf(const platform::KeyEvent& event) {
    KeyHookEvent record;
    record.vkCode = event.keyCode;
    if (event.released) {
        record.flags |= kKeyFlagUp;
    }
    if (event.altHeld) {
        record.flags |= kKeyFlagAltDown;
    }
    if (event.fromSoftware) {
        record.flags |= kKeyFlagInjected;
    }
    if (event.keyCode == kKeyCodeNone) {
        record.flags |= kKeyFlagExtended;
    }
    return record;
}

void Run(const std::function<void()>& command) {
    if (command) {
        command();
    }
}

} // namespace

modHook::modHook(Commands commands, Connect connect, QObject* parent)
    : QObject(parent), commands_(std::move(commands)), connect_(std::move(connect)) {}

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
    // The observer's descriptor wakes the event loop only when the display
    // has something to say: no polling, nothing runs while no key is used.
    KeysChanged();
    notifier_ = new QSocketNotifier(hookHandle_->fileDescriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &modHook::readEvents);
}

void modHook::KeysChanged() {
    if (!hookHandle_) {
        return;
    }
    std::vector<platform::WatchedKey> keys;
    // Alt with the standard key switches the timer.
    for (const auto& [code, alt] :
         {std::pair{codes_.standardKeyCode, false}, std::pair{codes_.standardKeyCode, true},
          std::pair{codes_.regionKeyCode, false}, std::pair{codes_.itemKeyCode, false}}) {
        if (code != kKeyCodeNone) {
            keys.push_back({code, alt});
        }
    }
    hookHandle_->Watch(keys);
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
    platform::KeyObserver* observer = hookHandle_.get();
    if (observer == nullptr) {
        return;
    }
    ++readDepth_;
    const bool connected = observer->ReadEvents([this, observer](const platform::KeyEvent& event) {
        if (hookHandle_.get() == observer) {
            KeyboardHookProc(event);
        }
    });
    --readDepth_;
    if (!connected && hookHandle_.get() == observer) {
        // A lost connection stays readable for ever; watching it would spin.
        RemoveHook();
    }
    if (readDepth_ == 0) {
        retired_.clear();
    }
}

void modHook::KeyboardHookProc(const platform::KeyEvent& event) {
    lastKeyEvent_ = RecordOf(event);
    const bool captureKey =
        event.keyCode != kKeyCodeNone &&
        (event.keyCode == codes_.standardKeyCode || event.keyCode == codes_.regionKeyCode ||
         event.keyCode == codes_.itemKeyCode);
    if (captureKey && !event.released && !event.fromSoftware && pressWatcher_) {
        pressWatcher_();
    }
    DispatchHotkey(lastKeyEvent_);
}

void modHook::DispatchHotkey(const KeyHookEvent& event) {
    switch (MatchHotkey(codes_, event)) {
    case HotkeyAction::StandardCapture:
        Run(commands_.standardCapture);
        break;
    case HotkeyAction::ToggleAutoCapture:
        Run(commands_.toggleAutoCapture);
        break;
    case HotkeyAction::StartRegionCapture:
        Run(commands_.startRegionCapture);
        break;
    case HotkeyAction::StartItemCapture:
        Run(commands_.startItemCapture);
        break;
    case HotkeyAction::None:
        break;
    }
}

} // namespace tavrel::triggers
