#pragma once

#include "app/tray_icon_hosts.h"

#include <QObject>
#include <QString>

class QMenu;
class QAction;
class QSystemTrayIcon;
class QWidget;

namespace tavrel::persist {
class LanguageStrings;
}

namespace tavrel::app {

// The record of the notification-area icon: its tip is the window's title
// taken when the texts of a language were applied, so it shows the idle state.
struct TrayIconData {
    QString tip;
};

// Hides the main window into the notification area and brings it back; owns
// the icon's menu (restore, quit).
class TrayIcon : public QObject {
    Q_OBJECT
  public:
    // watchTrayManager: null where the desktop has no XEmbed tray.
    TrayIcon(QWidget& window, const persist::LanguageStrings& texts,
             const TrayIconHosts::WatchTrayManager& watchTrayManager);
    ~TrayIcon() override;

    TrayIconData trayIconData;
    bool trayIconShown() const { return shown_; }

    // Hides the window and shows the icon. While no panel can show the icon
    // the window is minimised instead, so that it can always be brought back,
    // and it goes into the notification area once a panel comes up, unless
    // the user brought it back first.
    void HideToTray();
    // Removes the icon and shows the window.
    void RestoreFromTray();
    // Shows the window on the screen, neither minimised nor hidden, active;
    // an icon shown stays.
    void ShowWindow();
    // Removes the icon, as at shutdown.
    void Remove();
    // Takes the menu texts from the language.
    void ApplyLanguage();
    // While the window is hidden, tells a failed capture where the user can
    // see it: as a message of the icon in the notification area, or, with
    // the window minimised, as a desktop notification. False when nothing
    // was shown.
    bool TellFailure(const QString& text);

    QMenu& menPopup() { return *menPopup_; }
    QAction* menRest = nullptr;
    QAction* menSair = nullptr;

  signals:
    // The quit item was chosen.
    void quitRequested();

  protected:
    // Sees the user bring back the window minimised while waiting for a tray.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The icon is made once a panel can show it: the toolkit chooses then,
    // for the whole run, whether it shows the icon over D-Bus or in an
    // XEmbed tray.
    QSystemTrayIcon& makeIcon();
    bool panelShowsIcon() const;
    void hostsChanged();

    QWidget& window_;
    const persist::LanguageStrings& texts_;
    TrayIconHosts* hosts_;
    QMenu* menPopup_;
    QSystemTrayIcon* icon_ = nullptr;
    bool iconOverBus_ = false;
    bool shown_ = false;
    // Asked into the notification area while no panel could show the icon:
    // the window is minimised meanwhile.
    bool waitingForTray_ = false;
};

} // namespace tavrel::app
