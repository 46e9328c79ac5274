#pragma once

#include <QIcon>

namespace tavrel::app {

// The program's own icon: the window's icon and the notification-area icon.
QIcon ProgramIcon();

} // namespace tavrel::app
