#include "app/frm_main.h"
#include "platform/display.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Tavrel Screenshot"));

    tavrel::app::frmMain window(tavrel::platform::ConnectDisplay());
    if (const auto config = window.config().LoadConfig(); !config.ok()) {
        tavrel::app::ShowConfigFailure(nullptr, window.languageStrings(),
                                       window.config().places().configFile, config);
        return 1;
    }
    window.show();
    return application.exec();
}
