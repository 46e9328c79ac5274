#pragma once

#include "triggers/command_message.h"

#include <QObject>
#include <functional>
#include <sys/types.h>

class QSocketNotifier;

namespace tavrel::triggers {

// Serves the commands that later starts of the program send to the running
// one, in the window's event loop. Each connection gets one message and one
// answer; a peer of another user, a message too long, unreadable or unknown,
// or one that does not come in time is answered with an error and changes
// nothing.
class CommandListener : public QObject {
    Q_OBJECT
  public:
    using Run = std::function<void(RemoteCommand)>;

    // listening: a non-blocking listening Unix socket that stays open while
    // the listener lives. owner: the only user served.
    CommandListener(int listening, uid_t owner, Run run, QObject* parent = nullptr);
    ~CommandListener() override;

    // How long a connection may take to send its message.
    static constexpr int kReadTimeoutMs = 2000;
    // Connections served at the same time; more are turned away at once.
    static constexpr int kMaxConnections = 8;

  private:
    class Connection;
    void acceptPending();
    void finish(Connection* connection, const ParsedMessage& message);

    int listening_;
    uid_t owner_;
    Run run_;
    QSocketNotifier* notifier_;
    int open_ = 0;
};

} // namespace tavrel::triggers
