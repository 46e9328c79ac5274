#include "app/frm_main.h"
#include "platform/display.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Tavrel Screenshot"));
    // Hidden in the notification area the program has no window open; only
    // closing the main window ends it.
    application.setQuitOnLastWindowClosed(false);

    tavrel::app::frmMain window(tavrel::platform::ConnectDisplay());
    if (!window.Load()) {
        return 1;
    }
    return application.exec();
}
