#pragma once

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
    TrayIcon(QWidget& window, const persist::LanguageStrings& texts);
    ~TrayIcon() override;

    TrayIconData trayIconData;
    bool trayIconShown() const { return shown_; }

    // Hides the window and shows the icon. Where the desktop has no
    // notification area the window is minimised instead, so that it can
    // always be brought back.
    void HideToTray();
    void RestoreFromTray();
    // Removes the icon, as at shutdown.
    void Remove();
    // Takes the menu texts from the language.
    void ApplyLanguage();
    // While the window is hidden, tells a failed capture where the user can
    // see it: as a message of the icon in the notification area, or, with
    // the window minimised, as a desktop notification. False when nothing
    // was shown.
    bool TellFailure(const QString& text);

    QSystemTrayIcon& icon() { return *icon_; }
    QMenu& menPopup() { return *menPopup_; }
    QAction* menRest = nullptr;
    QAction* menSair = nullptr;

  signals:
    // The quit item was chosen.
    void quitRequested();

  private:
    QWidget& window_;
    const persist::LanguageStrings& texts_;
    QSystemTrayIcon* icon_;
    QMenu* menPopup_;
    bool shown_ = false;
};

} // namespace tavrel::app
