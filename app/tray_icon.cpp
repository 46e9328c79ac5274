#include "app/tray_icon.h"

#include "app/desktop_notification.h"
#include "app/program_icon.h"
#include "persist/language_strings.h"

#include <QEvent>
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

TrayIcon::TrayIcon(QWidget& window, const persist::LanguageStrings& texts,
                   const TrayIconHosts::WatchTrayManager& watchTrayManager)
    : QObject(&window), window_(window), texts_(texts),
      hosts_(new TrayIconHosts(watchTrayManager, this)),
      menPopup_(new QMenu(QStringLiteral("Popup"), &window)) {
    menPopup_->setObjectName(QStringLiteral("menPopup"));
    menRest = menPopup_->addAction(QStringLiteral("Restaurar"));
    menSair = menPopup_->addAction(QStringLiteral("Sair"));
    connect(menRest, &QAction::triggered, this, &TrayIcon::RestoreFromTray);
    connect(menSair, &QAction::triggered, this, &TrayIcon::quitRequested);
    connect(hosts_, &TrayIconHosts::changed, this, &TrayIcon::hostsChanged);
    window_.installEventFilter(this);
}

TrayIcon::~TrayIcon() = default;

QSystemTrayIcon& TrayIcon::makeIcon() {
    if (icon_ == nullptr) {
        // Where the toolkit finds a watcher with a host on the bus it shows
        // the icon there, else in an XEmbed tray.
        iconOverBus_ = hosts_->statusNotifierHost();
        icon_ = new QSystemTrayIcon(ProgramIcon(), this);
        icon_->setContextMenu(menPopup_);
        connect(icon_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason r) {
                    if (shown_ && BringsTheWindowBack(r, icon_->geometry())) {
                        RestoreFromTray();
                    }
                });
    }
    return *icon_;
}

bool TrayIcon::panelShowsIcon() const {
    if (icon_ == nullptr) {
        return hosts_->xembedTray() || hosts_->statusNotifierHost();
    }
    return iconOverBus_ ? hosts_->statusNotifierHost() : hosts_->xembedTray();
}

void TrayIcon::HideToTray() {
    if (!panelShowsIcon()) {
        waitingForTray_ = true;
        window_.showMinimized();
        return;
    }
    waitingForTray_ = false;
    shown_ = true;
    QSystemTrayIcon& icon = makeIcon();
    icon.setToolTip(trayIconData.tip);
    icon.show();
    window_.hide();
}

void TrayIcon::hostsChanged() {
    if (panelShowsIcon()) {
        if (waitingForTray_) {
            HideToTray();
        }
    } else if (shown_) {
        // The panel went with the icon: minimised, the window can still be
        // brought back, and it goes into the next panel that comes up.
        shown_ = false;
        icon_->hide();
        waitingForTray_ = true;
        window_.showMinimized();
    }
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::WindowStateChange && window_.isVisible() &&
        !window_.isMinimized()) {
        waitingForTray_ = false;
    }
    return QObject::eventFilter(watched, event);
}

void TrayIcon::RestoreFromTray() {
    shown_ = false;
    if (icon_ != nullptr) {
        icon_->hide();
    }
    ShowWindow();
}

void TrayIcon::ShowWindow() {
    waitingForTray_ = false;
    // Shown first, then taken out of the minimised state: a window hidden
    // while minimised keeps that state, and its hints still ask the window
    // manager to map it minimised. Mapping a minimised window once more is
    // what asks every window manager for the normal state.
    window_.show();
    window_.setWindowState(window_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    window_.raise();
    window_.activateWindow();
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
