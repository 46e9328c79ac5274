/*
 * Shows a warning through the session bus's freedesktop notification service without waiting for
 * its answer. It first checks that the bus is connected and that the service is running or can be
 * started by the bus. The reply later reaches a watcher owned by the application, which logs a
 * refusal on standard error and then deletes itself.
 */
#include "app/desktop_notification.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>
#include <cstdio>

namespace tavrel::app {
namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
// The server chooses how long the notification stays.
constexpr int kServerTimeout = -1;
} // namespace

bool SendDesktopNotification(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* daemon = bus.interface();
    if (!bus.isConnected() || daemon == nullptr) {
        return false;
    }
    // A service that is only activatable is enough, since the bus starts it when the call arrives.
    if (!daemon->isServiceRegistered(kService).value() &&
        !daemon->activatableServiceNames().value().contains(kService)) {
        return false;
    }
    QDBusMessage notify =
        QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/Notifications"),
                                       kService, QStringLiteral("Notify"));
    // Urgency 1 (normal), as a failed capture needs no answer.
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)}};
    // Notify's arguments in order: program name, 0 for a new notification rather than a
    // replacement, icon, summary, body, no actions, hints and timeout.
    notify << QCoreApplication::applicationName() << 0u << QStringLiteral("dialog-warning")
           << summary << body << QStringList() << hints << kServerTimeout;
    auto* reply = new QDBusPendingCallWatcher(bus.asyncCall(notify), QCoreApplication::instance());
    QObject::connect(reply, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher* call) {
        if (call->isError()) {
            std::fprintf(stderr, "tavrel-screenshot: the desktop notification was refused: %s\n",
                         qPrintable(call->error().message()));
        }
        call->deleteLater();
    });
    return true;
}

} // namespace tavrel::app
