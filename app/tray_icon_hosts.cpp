#include "app/tray_icon_hosts.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QSocketNotifier>

namespace tavrel::app {
namespace {
const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
// At start the answer decides whether the window goes into the tray or is
// minimised; a watcher that does not answer in this time is taken to have
// no host until it tells of one.
constexpr int kStartAnswerMs = 2000;

bool HostIn(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}
} // namespace

TrayIconHosts::TrayIconHosts(const WatchTrayManager& watchTrayManager, QObject* parent)
    : QObject(parent) {
    if (watchTrayManager) {
        trayManager_ = watchTrayManager();
    }
    if (trayManager_) {
        notifier_ =
            new QSocketNotifier(trayManager_->fileDescriptor(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &TrayIconHosts::readTrayManager);
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) {
        return;
    }
    // Listening first, so that a watcher starting meanwhile is heard of.
    auto* owners = new QDBusServiceWatcher(kWatcherService, bus,
                                           QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owners, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                watcherOwnerChanged(newOwner);
            });
    // A host that unregisters may leave others: the watcher knows.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
        bus.connect(kWatcherService, kWatcherPath, kWatcherService, QString::fromLatin1(signal),
                    this, SLOT(readHostRegistered()));
    }
    watcher_ = bus.interface()->isServiceRegistered(kWatcherService).value();
    if (watcher_) {
        askHostRegistered(true);
    }
}

TrayIconHosts::~TrayIconHosts() = default;

void TrayIconHosts::readTrayManager() {
    const bool before = trayManager_->present();
    if (!trayManager_->ReadEvents()) {
        // The display is gone; the program ends with it.
        notifier_->setEnabled(false);
    }
    if (trayManager_->present() != before) {
        emit changed();
    }
}

void TrayIconHosts::watcherOwnerChanged(const QString& newOwner) {
    watcher_ = !newOwner.isEmpty();
    // A new watcher has no host until it says so.
    host_ = false;
    ++question_;
    if (watcher_) {
        askHostRegistered(false);
    }
    emit changed();
}

void TrayIconHosts::readHostRegistered() {
    if (watcher_) {
        askHostRegistered(false);
    }
}

void TrayIconHosts::askHostRegistered(bool wait) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcherService, kWatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << kWatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (wait) {
        setHost(HostIn(bus.call(get, QDBus::Block, kStartAnswerMs)));
        return;
    }
    const unsigned question = ++question_;
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(get), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this, question](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                if (question == question_) {
                    setHost(HostIn(call->reply()));
                }
            });
}

void TrayIconHosts::setHost(bool host) {
    if (host != host_) {
        host_ = host;
        emit changed();
    }
}

} // namespace tavrel::app
