#pragma once

#include "platform/key_observer.h"
#include "triggers/hotkey_rules.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace tavrel::triggers {

// The global capture keys: watches every key of the desktop and, when a
// capture key is released, runs its command. Keys are only watched, never
// taken: the application with the focus gets them as well.
class modHook : public QObject {
    Q_OBJECT
  public:
    struct Commands {
        std::function<void()> standardCapture;
        std::function<void()> toggleAutoCapture;
        std::function<void()> startRegionCapture;
        std::function<void()> startItemCapture;
    };
    // Opens the watch on the desktop's keys (the backend's observeKeys);
    // null when that is impossible. An empty one: the desktop lets no keys
    // be watched.
    using Connect = std::function<std::unique_ptr<platform::KeyObserver>()>;

    modHook(Commands commands, Connect connect, QObject* parent = nullptr);
    ~modHook() override;
    modHook(const modHook&) = delete;
    modHook& operator=(const modHook&) = delete;

    // Starts watching. When that fails no capture key works and nothing is
    // said, as before.
    void InstallHook();
    bool IsHookInstalled() const { return hookHandle_ != nullptr; }
    // Stops watching; keys that were waiting are not dispatched any more.
    void RemoveHook();

    // One key event from the desktop: recorded as lastKeyEvent and dispatched.
    void KeyboardHookProc(const platform::KeyEvent& event);
    // Runs the command of the first capture key the event matches, if any.
    void DispatchHotkey(const KeyHookEvent& event);

    // Called when a capture key goes down on a keyboard (not sent by
    // software): its release, a moment later, may start a capture, which can
    // get ready meanwhile.
    void setPressWatcher(std::function<void()> watcher) { pressWatcher_ = std::move(watcher); }

    // The key codes the key lists set and DispatchHotkey reads.
    HotkeyCodes& keyCodes() { return codes_; }
    // Tells the desktop the keys of keyCodes() after they changed.
    void KeysChanged();
    const KeyHookEvent& lastKeyEvent() const { return lastKeyEvent_; }

  private:
    void readEvents();

    Commands commands_;
    Connect connect_;
    std::function<void()> pressWatcher_;
    HotkeyCodes codes_;
    KeyHookEvent lastKeyEvent_;
    std::unique_ptr<platform::KeyObserver> hookHandle_;
    QSocketNotifier* notifier_ = nullptr;
    // A command may run nested event loops, inside which the hook can be
    // removed. The observer whose events are being read then lives on until
    // the outermost read returns.
    int readDepth_ = 0;
    std::vector<std::unique_ptr<platform::KeyObserver>> retired_;
};

} // namespace tavrel::triggers
