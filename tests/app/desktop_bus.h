#pragma once

// A D-Bus session bus of the test's own, with what a desktop's panel offers on
// it: a StatusNotifierWatcher that reports a host (as KDE Plasma, GNOME's
// AppIndicator extension or Xfce's panel do), and a notification server that
// records what it is asked to show. The services answer from a thread of
// their own, so that a program blocking on them never waits for the test.
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tavrel::test {

class DesktopBus {
  public:
    struct Services {
        bool trayHost = false;
        bool notifications = false;
    };
    // Null (with a message on stderr) when dbus-daemon cannot be started.
    static std::unique_ptr<DesktopBus> Start(Services services);
    ~DesktopBus();

    DesktopBus(const DesktopBus&) = delete;
    DesktopBus& operator=(const DesktopBus&) = delete;

    // "DBUS_SESSION_BUS_ADDRESS=..." for the program's environment.
    std::string environment() const;

    // A panel's tray that comes up after the program: the watcher that items
    // register with, and the host that shows them. On KDE Plasma the watcher
    // runs before the panel that hosts the items; Services::trayHost starts
    // both at once.
    bool StartTrayWatcher();
    bool StartTrayHost();
    // Both go, as with a panel that crashes or restarts; they can be started
    // again.
    bool StopTray();

    // A StatusNotifierItem as it registered with the watcher.
    struct Item {
        std::string busName;
        std::string path;
    };
    std::vector<Item> registrations() const;

    struct Notification {
        std::string appName;
        std::string summary;
        std::string body;
        unsigned id = 0;                  // what the server answered
        unsigned replacesId = 0;          // the notification it replaces, 0 for none
        std::vector<std::string> actions; // identifier, label, identifier, label...
        int urgency = -1;                 // the "urgency" hint, -1 without one
        // The "image-data" hint's picture, -1 without a well-formed one.
        int imageWidth = -1;
        int imageHeight = -1;
    };
    std::vector<Notification> notifications() const;
    // What a user's click on a notification or one of its buttons sends.
    bool InvokeAction(unsigned id, const std::string& action);

    // What a host does with an item: activate it (a left click on the panel),
    // read its tooltip, read its menu, click an entry of that menu.
    bool Activate(const Item& item);
    std::optional<std::string> ToolTipTitle(const Item& item);
    struct MenuEntry {
        int id = 0;
        std::string label;
    };
    std::vector<MenuEntry> Menu(const Item& item);
    bool ClickMenuEntry(const Item& item, int id);

    class Impl;

  private:
    DesktopBus() = default;
    pid_t daemon_ = -1;
    std::string folder_;
    std::string address_;
    std::unique_ptr<Impl> impl_;
};

} // namespace tavrel::test
