#pragma once

#include "platform/key_source.h"
#include "triggers/hotkey_rules.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace tavrel::triggers {

// The global capture keys: binds the chosen keys on the desktop's key source
// and hands on each command it reports. Whether the focused application gets
// the keys as well depends on the desktop (platform/key_source.h).
class modHook : public QObject {
    Q_OBJECT
  public:
    // Runs the command a capture key asked for.
    using Run = std::function<void(platform::Command)>;
    // Opens the desktop's key source (the backend's openKeys); null when
    // that is impossible. An empty one: the desktop lets no program have
    // global keys.
    using Connect = std::function<std::unique_ptr<platform::KeySource>()>;

    modHook(Run run, Connect connect, QObject* parent = nullptr);
    ~modHook() override;
    modHook(const modHook&) = delete;
    modHook& operator=(const modHook&) = delete;

    // Starts listening. When that fails no capture key works and nothing is
    // said, as before.
    void InstallHook();
    bool IsHookInstalled() const { return hookHandle_ != nullptr; }
    // Stops listening; commands that were waiting are not run any more.
    void RemoveHook();

    // Called when a capture key may fire soon (on X11, as it goes down on a
    // keyboard: its release, a moment later, may start a capture), which can
    // get ready meanwhile.
    void setPressWatcher(std::function<void()> watcher) { pressWatcher_ = std::move(watcher); }

    // The key codes the key lists set.
    HotkeyCodes& keyCodes() { return codes_; }
    // The chords of keyCodes(), as the key source is told them.
    std::vector<platform::Binding> bindings() const { return HotkeyBindings(codes_); }
    // Tells the key source the chords of keyCodes() after they changed.
    void KeysChanged();

  private:
    void readEvents();

    Run run_;
    Connect connect_;
    std::function<void()> pressWatcher_;
    HotkeyCodes codes_;
    std::unique_ptr<platform::KeySource> hookHandle_;
    QSocketNotifier* notifier_ = nullptr;
    // A command may run nested event loops, inside which the hook can be
    // removed. The source whose events are being read then lives on until
    // the outermost read returns.
    int readDepth_ = 0;
    std::vector<std::unique_ptr<platform::KeySource>> retired_;
};

} // namespace tavrel::triggers
