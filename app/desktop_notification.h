#pragma once

#include <QString>

namespace tavrel::app {

// Shows a desktop notification through the notification server of the
// session bus (org.freedesktop.Notifications), running or started by the bus
// on demand; without the call being waited for. False, and nothing sent,
// where there is no session bus or no such server on it.
bool SendDesktopNotification(const QString& summary, const QString& body);

} // namespace tavrel::app
