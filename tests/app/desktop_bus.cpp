/*
 * A private D-Bus session bus for tests, run by its own dbus-daemon in a temporary folder, with
 * fake tray-watcher and notification services that record what they are told. Start creates the
 * folder, writes the configuration and starts the daemon. It then connects to the bus, starts a
 * worker thread and registers the services. Finally it moves their objects to that thread, so they
 * keep answering while the test thread makes blocking calls. The services write into one shared
 * mutex-guarded record, which the accessors copy out. Other helpers call a tray item's methods and
 * properties as a desktop would. The destructor shuts everything down in the reverse order.
 */
#include "tests/app/desktop_bus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QThread>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
// Every blocking call waits at most 10 seconds for a reply.
constexpr int kCallTimeoutMs = 10000;
// Both fake services export their slots as methods and their properties as properties.
constexpr auto kExport = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties;

// Both services record what they were told; the test reads it from its own
// thread.
struct Records {
    // The services write from the bus thread while tests read from their own thread. Every access
    // locks this mutex, and a const reader can lock it because it is mutable.
    mutable std::mutex mutex;
    std::vector<DesktopBus::Item> items;
    std::vector<DesktopBus::Notification> notifications;
    bool hostRegistered = false;
};

class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

  public:
    explicit StatusNotifierWatcher(Records& records) : records_(records) {}

    bool hostRegistered() const {
        std::lock_guard lock(records_.mutex);
        return records_.hostRegistered;
    }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const {
        std::lock_guard lock(records_.mutex);
        QStringList names;
        for (const auto& item : records_.items) {
            // Each entry is the bus name with the object path joined directly after it.
            names << QString::fromStdString(item.busName + item.path);
        }
        return names;
    }

  public slots:
    // The argument is a bus name (the item at /StatusNotifierItem) or a path
    // on the caller's own connection.
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message) {
        DesktopBus::Item item;
        if (service.startsWith(QLatin1Char('/'))) {
            item = {message.service().toStdString(), service.toStdString()};
        } else {
            item = {service.toStdString(), "/StatusNotifierItem"};
        }
        std::lock_guard lock(records_.mutex);
        records_.items.push_back(item);
    }
    // Host registrations are accepted and ignored. Whether a host is registered comes only from
    // the flag the test sets.
    void RegisterStatusNotifierHost(const QString&) {}

  signals:
    void StatusNotifierHostRegistered();

  private:
    Records& records_;
};

class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    explicit NotificationServer(Records& records) : records_(records) {}

  public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& /*icon*/,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int /*timeout*/) {
        DesktopBus::Notification notification;
        notification.appName = appName.toStdString();
        notification.summary = summary.toStdString();
        notification.body = body.toStdString();
        notification.replacesId = replacesId;
        for (const QString& action : actions) {
            notification.actions.push_back(action.toStdString());
        }
        // The image is recorded only when its size checks pass, and the urgency only when it can
        // be read as a byte.
        ReadImageHint(hints.value(QStringLiteral("image-data")), notification);
        if (const QVariant urgency = hints.value(QStringLiteral("urgency"));
            urgency.isValid() && urgency.canConvert<uchar>()) {
            notification.urgency = urgency.value<uchar>();
        }
        std::lock_guard lock(records_.mutex);
        // The new id is assigned under the lock, so the lock also guards lastId_. A non-zero
        // replacesId is reused, and otherwise ids count from 1.
        notification.id = replacesId != 0 ? replacesId : ++lastId_;
        records_.notifications.push_back(notification);
        return notification.id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("tavrel-tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notifications");
    }
    void CloseNotification(uint) {}

  private:
    // (iiibiiay): width, height, row stride, alpha, bits per sample,
    // channels, pixels; checked for a size that holds the pixels it claims.
    static void ReadImageHint(const QVariant& hint, DesktopBus::Notification& notification) {
        if (!hint.canConvert<QDBusArgument>()) {
            return;
        }
        const QDBusArgument image = hint.value<QDBusArgument>();
        // The signature is checked first, so the reads below cannot meet a different layout.
        if (image.currentSignature() != QLatin1String("(iiibiiay)")) {
            return;
        }
        int width = 0;
        int height = 0;
        int stride = 0;
        bool alpha = false;
        int bits = 0;
        int channels = 0;
        QByteArray pixels;
        image.beginStructure();
        image >> width >> height >> stride >> alpha >> bits >> channels >> pixels;
        image.endStructure();
        // The last row only needs its own bytes, not a full stride. For example, width 2 with 4
        // channels of 8 bits gives 8 bytes per row. With a stride of 8 and a height of 3, that
        // needs 8 × 2 + 8 = 24 bytes.
        const int rowBytes = width * channels * bits / 8;
        if (width > 0 && height > 0 && stride >= rowBytes &&
            pixels.size() >= static_cast<qsizetype>(stride) * (height - 1) + rowBytes) {
            notification.imageWidth = width;
            notification.imageHeight = height;
        }
    }

    Records& records_;
    uint lastId_ = 0;
};

QCoreApplication& Application() {
    // Qt keeps a reference to argc and argv, so they are static to outlive the application. The
    // application object is created only if none exists yet.
    static int argc = 1;
    static char name[] = "tavrel-tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new QCoreApplication(argc, argv);
    }
    return *QCoreApplication::instance();
}

// A bus that activates no service of the machine: only what the test owns
// answers on it.
void WriteConfiguration(const fs::path& file, const fs::path& socketFolder) {
    std::ofstream out(file);
    // Listening on unix:dir puts the socket inside the test folder. The policy lets any connection
    // own any name and send to any destination.
    out << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:dir="
        << socketFolder.string()
        << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

// dbus-daemon prints its address on descriptor 3 once it listens.
pid_t StartDaemon(const fs::path& configuration, std::string* address) {
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The dup2 to descriptor 3 makes a copy that
    // stays open in the child.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = "dbus-daemon";
    std::string config = "--config-file=" + configuration.string();
    std::string nofork = "--nofork";
    std::string print = "--print-address=3";
    char* argv[] = {program.data(), config.data(), nofork.data(), print.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return -1;
    }
    std::string line;
    pollfd readable{fds[0], POLLIN, 0};
    // Each wait lasts at most 10 seconds. Reading stops at the first newline, at end-of-file, on a
    // read error or when a wait times out.
    while (line.find('\n') == std::string::npos && ::poll(&readable, 1, 10000) > 0) {
        char buf[512];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // If no full line arrives, the daemon is killed and reaped, so no stray process or zombie is
    // left behind.
    if (line.find('\n') == std::string::npos) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    *address = line.substr(0, line.find('\n'));
    return pid;
}

// One level of a com.canonical.dbusmenu layout: (id, properties, children).
void ReadLayout(const QDBusArgument& arg, std::vector<DesktopBus::MenuEntry>& entries, bool root) {
    // Each node is read as its id and properties, followed by its array of children. Each child is
    // a variant wrapping another node, read by a recursive call.
    int id = 0;
    QVariantMap properties;
    arg.beginStructure();
    arg >> id >> properties;
    // The root node is skipped, as are nodes without a label. Entries come out in depth-first
    // order.
    if (!root && properties.contains(QStringLiteral("label"))) {
        entries.push_back({id, properties.value(QStringLiteral("label")).toString().toStdString()});
    }
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant child;
        arg >> child;
        ReadLayout(child.variant().value<QDBusArgument>(), entries, false);
    }
    arg.endArray();
    arg.endStructure();
}

} // namespace

class DesktopBus::Impl {
  public:
    explicit Impl(const std::string& address)
        : connection(QDBusConnection::connectToBus(QString::fromStdString(address),
                                                   QStringLiteral("tavrel-desktop-bus"))) {}
    ~Impl() {
        // The thread is stopped before the connection is dropped. The service objects, which are
        // members declared after the thread, are deleted only after the thread has finished.
        thread.quit();
        thread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("tavrel-desktop-bus"));
    }

    QDBusMessage Call(const Item& item, const QString& interface, const QString& method,
                      const QVariantList& arguments, const QString& path = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromStdString(item.busName),
            path.isEmpty() ? QString::fromStdString(item.path) : path, interface, method);
        call.setArguments(arguments);
        return connection.call(call, QDBus::Block, kCallTimeoutMs);
    }
    std::optional<QVariant> Property(const Item& item, const QString& name) {
        const QDBusMessage reply =
            Call(item, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {QString::fromLatin1(kItemInterface), name});
        // An error reply, or one with no arguments, gives no value. Otherwise the property's
        // variant wrapper is removed.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return std::nullopt;
        }
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }

    QDBusConnection connection;
    QThread thread;
    Records records;
    std::unique_ptr<StatusNotifierWatcher> watcher;
    std::unique_ptr<NotificationServer> notifications;
};

std::unique_ptr<DesktopBus> DesktopBus::Start(Services services) {
    // Any failure returns nullptr. Destroying the partly built bus still stops a started daemon
    // and removes the folder.
    Application();
    std::unique_ptr<DesktopBus> bus(new DesktopBus());
    std::string pattern = (fs::temp_directory_path() / "tavrel-bus-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the pattern, so the pattern string then holds the new
    // folder's path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return nullptr;
    }
    bus->folder_ = pattern;
    WriteConfiguration(fs::path(bus->folder_) / "bus.conf", bus->folder_);
    bus->daemon_ = StartDaemon(fs::path(bus->folder_) / "bus.conf", &bus->address_);
    if (bus->daemon_ < 0) {
        std::fprintf(stderr, "dbus-daemon could not be started\n");
        return nullptr;
    }
    bus->impl_ = std::make_unique<Impl>(bus->address_);
    Impl& impl = *bus->impl_;
    if (!impl.connection.isConnected()) {
        std::fprintf(stderr, "the test bus does not answer\n");
        return nullptr;
    }
    impl.thread.start();
    // The tray host needs the watcher, so the watcher always goes first.
    if (services.trayHost && !(bus->StartTrayWatcher() && bus->StartTrayHost())) {
        return nullptr;
    }
    if (services.notifications) {
        impl.notifications = std::make_unique<NotificationServer>(impl.records);
        if (!impl.connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"),
                                            impl.notifications.get(), kExport) ||
            !impl.connection.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
            std::fprintf(stderr, "the notification server could not be registered\n");
            return nullptr;
        }
        // The object moves to the bus thread only after it has been registered, as the watcher
        // does.
        impl.notifications->moveToThread(&impl.thread);
    }
    return bus;
}

bool DesktopBus::StartTrayWatcher() {
    Impl& impl = *impl_;
    // The watcher object is made and registered only once. A later call after StopTray only takes
    // back the well-known name.
    if (!impl.watcher) {
        impl.watcher = std::make_unique<StatusNotifierWatcher>(impl.records);
        if (!impl.connection.registerObject(QStringLiteral("/StatusNotifierWatcher"),
                                            impl.watcher.get(),
                                            kExport | QDBusConnection::ExportAllSignals)) {
            std::fprintf(stderr, "the tray watcher could not be registered\n");
            return false;
        }
        // Moved after registering, with what the registration made for it.
        impl.watcher->moveToThread(&impl.thread);
    }
    // The object is registered, so calls to this name reach it.
    if (!impl.connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "the tray watcher's name could not be registered\n");
        return false;
    }
    return true;
}

bool DesktopBus::StopTray() {
    Impl& impl = *impl_;
    {
        std::lock_guard lock(impl.records.mutex);
        // The flag is cleared before the names are dropped. Because of &&, the watcher's name
        // stays taken if dropping the host's name fails.
        impl.records.hostRegistered = false;
    }
    return impl.connection.unregisterService(QStringLiteral("org.kde.StatusNotifierHost-%1")
                                                 .arg(QCoreApplication::applicationPid())) &&
           impl.connection.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

bool DesktopBus::StartTrayHost() {
    Impl& impl = *impl_;
    // The host's name carries this process's pid, as StopTray expects.
    if (!impl.watcher ||
        !impl.connection.registerService(QStringLiteral("org.kde.StatusNotifierHost-%1")
                                             .arg(QCoreApplication::applicationPid()))) {
        std::fprintf(stderr, "the tray host could not be registered\n");
        return false;
    }
    {
        std::lock_guard lock(impl.records.mutex);
        impl.records.hostRegistered = true;
    }
    // What a watcher tells its items' programs when a host registers.
    StatusNotifierWatcher* watcher = impl.watcher.get();
    // The watcher lives on the bus thread, so the signal is posted there. The result only tells
    // whether the call could be posted.
    return QMetaObject::invokeMethod(watcher,
                                     [watcher] { emit watcher->StatusNotifierHostRegistered(); });
}

DesktopBus::~DesktopBus() {
    // The connection and the thread go first, then the daemon gets SIGTERM and is reaped, and the
    // folder is removed last.
    impl_.reset();
    if (daemon_ > 0) {
        ::kill(daemon_, SIGTERM);
        ::waitpid(daemon_, nullptr, 0);
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
}

std::string DesktopBus::environment() const {
    // This is an environment entry that points a child process at the test bus.
    return "DBUS_SESSION_BUS_ADDRESS=" + address_;
}

std::vector<DesktopBus::Item> DesktopBus::registrations() const {
    std::lock_guard lock(impl_->records.mutex);
    // A copy is returned, so the caller can read it without holding the lock.
    return impl_->records.items;
}

std::vector<DesktopBus::Notification> DesktopBus::notifications() const {
    std::lock_guard lock(impl_->records.mutex);
    return impl_->records.notifications;
}

bool DesktopBus::InvokeAction(unsigned id, const std::string& action) {
    // The test's connection sends the signal itself, as the notification server would when the
    // user chooses an action.
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
    signal << id << QString::fromStdString(action);
    return impl_->connection.send(signal);
}

bool DesktopBus::Activate(const Item& item) {
    // The two zeros are the x and y arguments of Activate. Only a normal reply counts as success.
    return impl_
               ->Call(item, QString::fromLatin1(kItemInterface), QStringLiteral("Activate"), {0, 0})
               .type() == QDBusMessage::ReplyMessage;
}

std::optional<std::string> DesktopBus::ToolTipTitle(const Item& item) {
    const auto value = impl_->Property(item, QStringLiteral("ToolTip"));
    if (!value) {
        return std::nullopt;
    }
    // (icon name, icon pixmaps, title, text)
    const QDBusArgument arg = value->value<QDBusArgument>();
    QString iconName;
    QString title;
    QString text;
    arg.beginStructure();
    arg >> iconName;
    arg.beginArray();
    while (!arg.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray pixels;
        arg.beginStructure();
        arg >> width >> height >> pixels;
        arg.endStructure();
    }
    arg.endArray();
    arg >> title >> text;
    arg.endStructure();
    return title.toStdString();
}

std::vector<DesktopBus::MenuEntry> DesktopBus::Menu(const Item& item) {
    std::vector<MenuEntry> entries;
    const auto menu = impl_->Property(item, QStringLiteral("Menu"));
    if (!menu) {
        return entries;
    }
    const QString path = menu->value<QDBusObjectPath>().path();
    // The arguments are parent id 0, a depth of -1 for the whole tree, and an empty property list
    // for all properties. The call goes to the menu's own object path.
    const QDBusMessage reply =
        impl_->Call(item, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"),
                    {0, -1, QStringList()}, path);
    // (revision, layout)
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2) {
        ReadLayout(reply.arguments().at(1).value<QDBusArgument>(), entries, true);
    }
    return entries;
}

bool DesktopBus::ClickMenuEntry(const Item& item, int id) {
    const auto menu = impl_->Property(item, QStringLiteral("Menu"));
    if (!menu) {
        return false;
    }
    const QDBusMessage reply =
        impl_->Call(item, QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
                    {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u},
                    menu->value<QDBusObjectPath>().path());
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace tavrel::test

#include "desktop_bus.moc"
