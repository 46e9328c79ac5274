#pragma once

#include "platform/tray_manager_watch.h"

#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tavrel::app {

// The panels that can show the notification-area icon: an XEmbed tray on
// X11, or a StatusNotifierWatcher on the session bus together with a host
// that draws the items registered with it. Either may come up after the
// program, as when the program starts with the session before the panel,
// and go away with the panel; changed() tells.
class TrayIconHosts : public QObject {
    Q_OBJECT
  public:
    using WatchTrayManager = std::function<std::unique_ptr<platform::TrayManagerWatch>()>;
    // watchTrayManager: null where the desktop has no XEmbed tray.
    TrayIconHosts(const WatchTrayManager& watchTrayManager, QObject* parent);
    ~TrayIconHosts() override;

    bool xembedTray() const { return trayManager_ && trayManager_->present(); }
    // A watcher alone shows nothing: the items are seen once a host has
    // registered with it.
    bool statusNotifierHost() const { return watcher_ && host_; }

  signals:
    void changed();

  private slots:
    void readHostRegistered();

  private:
    void readTrayManager();
    void watcherOwnerChanged(const QString& newOwner);
    // Asks the watcher whether a host has registered; waits for the answer
    // only when told to.
    void askHostRegistered(bool wait);
    void setHost(bool host);

    std::unique_ptr<platform::TrayManagerWatch> trayManager_;
    QSocketNotifier* notifier_ = nullptr;
    bool watcher_ = false;
    bool host_ = false;
    // Answers to older questions are dropped.
    unsigned question_ = 0;
};

} // namespace tavrel::app
