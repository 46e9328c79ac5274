#include "app/tray_icon.h"

#include "app/desktop_notification.h"
#include "app/program_icon.h"
#include "persist/language_strings.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace tavrel::app {
namespace {
constexpr int kRestoreLine = 85;
constexpr int kQuitLine = 86;

const QString kProgramName = QStringLiteral("Tavrel Screenshot");

// Qt shows the icon either as a window of its own docked in an XEmbed tray,
// which sees the mouse and reports a single click (Trigger) before a double
// click, or as a StatusNotifierItem over D-Bus, drawn by the panel, whose
// activation (a left click there) arrives as Trigger and which never reports a
// double click. Which one Qt chose shows in the icon's geometry: only a
// window of ours has a place on the screen, an item the host draws has none.
bool BringsTheWindowBack(QSystemTrayIcon::ActivationReason reason, const QRect& iconGeometry) {
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        return true;
    case QSystemTrayIcon::Trigger:
        return iconGeometry.isEmpty();
    default:
        return false;
    }
}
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
        if (shown_ && BringsTheWindowBack(r, icon_->geometry())) {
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

bool TrayIcon::TellFailure(const QString& text) {
    if (window_.isVisible() && !window_.isMinimized()) {
        return false;
    }
    if (shown_) {
        icon_->showMessage(kProgramName, text, QSystemTrayIcon::Warning);
        return true;
    }
    return window_.isMinimized() && SendDesktopNotification(kProgramName, text);
}

void TrayIcon::ApplyLanguage() {
    menRest->setText(QString::fromStdString(texts_.line(kRestoreLine)));
    menSair->setText(QString::fromStdString(texts_.line(kQuitLine)));
    trayIconData.tip = window_.windowTitle();
}

} // namespace tavrel::app
