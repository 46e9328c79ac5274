#include "app/tray_icon.h"

#include "app/program_icon.h"
#include "persist/language_strings.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace tavrel::app {
namespace {
constexpr int kRestoreLine = 85;
constexpr int kQuitLine = 86;
} // namespace

TrayIcon::TrayIcon(QWidget& window, const persist::LanguageStrings& texts)
    : QObject(&window), window_(window), texts_(texts), icon_(new QSystemTrayIcon(this)),
      menPopup_(new QMenu(QStringLiteral("Popup"), &window)) {
    menPopup_->setObjectName(QStringLiteral("menPopup"));
    menRest = menPopup_->addAction(QStringLiteral("Restaurar"));
    menSair = menPopup_->addAction(QStringLiteral("Sair"));
    icon_->setIcon(ProgramIcon());
    icon_->setContextMenu(menPopup_);
    connect(menRest, &QAction::triggered, this, &TrayIcon::RestoreFromTray);
    connect(menSair, &QAction::triggered, this, &TrayIcon::quitRequested);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        // A double click arrives after a single-click Trigger, which does
        // nothing by itself.
        if (r == QSystemTrayIcon::DoubleClick && shown_) {
            RestoreFromTray();
        }
    });
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::HideToTray() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        window_.showMinimized();
        return;
    }
    shown_ = true;
    icon_->setToolTip(trayIconData.tip);
    icon_->show();
    window_.hide();
}

void TrayIcon::RestoreFromTray() {
    window_.setWindowState(window_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    icon_->hide();
    window_.show();
    window_.raise();
    window_.activateWindow();
    shown_ = false;
}

void TrayIcon::Remove() {
    if (shown_) {
        icon_->hide();
        shown_ = false;
    }
}

void TrayIcon::ApplyLanguage() {
    menRest->setText(QString::fromStdString(texts_.line(kRestoreLine)));
    menSair->setText(QString::fromStdString(texts_.line(kQuitLine)));
    trayIconData.tip = window_.windowTitle();
}

} // namespace tavrel::app
