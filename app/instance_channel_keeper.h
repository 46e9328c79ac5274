#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

class QWidget;

namespace tavrel::triggers {
class CommandListener;
}

namespace tavrel::app {

class ListeningChannel;

// Keeps the running program reachable: when its socket (or its folder, its
// lock file or the record naming the folder) is removed while it runs, it
// is made again at once, so that the next start hands its command over
// instead of starting a second program. The folders are watched; a slow
// timer also looks, for a folder that went and came back.
class ChannelKeeper : public QObject {
    Q_OBJECT
  public:
    // report: what could not be put back, once per problem.
    ChannelKeeper(ListeningChannel& channel, triggers::CommandListener& listener,
                  std::function<void(const std::string& problem)> report,
                  QObject* parent = nullptr);

    void Check();

    static constexpr int kCheckMs = 30000;

  private:
    void watchFolders();

    ListeningChannel& channel_;
    triggers::CommandListener& listener_;
    std::function<void(const std::string&)> report_;
    QFileSystemWatcher watcher_;
    QTimer timer_;
    std::string lastProblem_;
};

// Tells the user, in a message, that later starts cannot reach this one, and
// why: started again from a menu, where no standard error shows, it would
// run a second time.
void TellChannelProblem(QWidget* parent, const std::string& problem);

} // namespace tavrel::app
