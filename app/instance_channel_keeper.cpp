/*
 * Keeps the listening channel reachable by calling Renew on every change the watcher reports in
 * the channel's folders and on each kCheckMs tick. When Renew hands back an old socket, the
 * listener moves to the new one. Each distinct problem reaches report_ once. After every check the
 * watched set is rebuilt, because renewal may make a folder anew and the file-system watcher stops
 * watching folders that are removed.
 */
#include "app/instance_channel_keeper.h"

#include "app/instance_channel.h"
#include "triggers/command_listener.h"

#include "ui/widgets/message_box.h"

#include <QFile>

namespace tavrel::app {

ChannelKeeper::ChannelKeeper(ListeningChannel& channel, triggers::CommandListener& listener,
                             std::function<void(const std::string& problem)> report,
                             QObject* parent)
    : QObject(parent), channel_(channel), listener_(listener), report_(std::move(report)) {
    // A removed folder sends no more changes, so the timer below is what notices it coming back.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ChannelKeeper::Check);
    connect(&timer_, &QTimer::timeout, this, &ChannelKeeper::Check);
    timer_.start(kCheckMs);
    watchFolders();
}

void ChannelKeeper::Check() {
    ListeningChannel::Renewal renewal = channel_.Renew();
    if (renewal.oldSocket.valid()) {
        // Connections made before the socket file went still wait on the
        // old socket: they are served before it closes.
        listener_.Listen(channel_.fd());
    }
    // A problem is reported only when it differs from the last check's. lastProblem_ becomes empty
    // after a clean check, so a problem that comes back after one good check is reported again:
    // "A", "", "A" reports twice, while "A", "A" reports once.
    if (!renewal.problem.empty() && renewal.problem != lastProblem_ && report_) {
        report_(renewal.problem);
    }
    lastProblem_ = renewal.problem;
    watchFolders();
}

void ChannelKeeper::watchFolders() {
    QStringList folders;
    for (const std::string& folder : channel_.folders()) {
        // decodeName turns the local 8-bit file name into a QString, so paths that are not UTF-8
        // still match what the watcher holds.
        folders.push_back(QFile::decodeName(QByteArray::fromStdString(folder)));
    }
    const QStringList watched = watcher_.directories();
    // The comparison depends on order. An unchanged list leaves the watcher alone rather than
    // removing and re-adding the same folders.
    if (watched == folders) {
        return;
    }
    // The result of addPaths is dropped: a folder that cannot be watched yet, such as one not made
    // again, is left to the timer.
    if (!watched.isEmpty()) {
        watcher_.removePaths(watched);
    }
    (void)watcher_.addPaths(folders);
}

void TellChannelProblem(QWidget* parent, const std::string& problem) {
    const QString text = QStringLiteral("Later starts of Tavrel Screenshot cannot reach this one: "
                                        "starting it again runs a second one, and its commands "
                                        "(--capture, --show, --quit) fail.\n\n") +
                         QString::fromStdString(problem);
    ui::ShowMessage(parent, text, QStringLiteral("Tavrel Screenshot"), ui::MessageIcon::Error);
}

} // namespace tavrel::app
