#include "app/frm_main.h"
#include "platform/display.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Tavrel Screenshot"));

    tavrel::app::frmMain window(tavrel::platform::ConnectDisplay());
    window.show();
    return application.exec();
}
