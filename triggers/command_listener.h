#pragma once

#include "triggers/command_message.h"

#include <QObject>
#include <functional>
#include <list>
#include <string>
#include <sys/types.h>

class QSocketNotifier;

namespace tavrel::triggers {

// Serves the commands that later starts of the program send to the running
// one, in the window's event loop. Each connection gets one message; a
// command is answered "started" as it runs and then with its outcome. A peer
// of another user, a message too long, unreadable or unknown, or one that
// does not come in time is answered with an error and changes nothing; so is
// a command whose sender has gone before it could run (it gave up waiting:
// the program was stopped or busy), which is dropped.
class CommandListener : public QObject {
    Q_OBJECT
  public:
    // Hands a command's outcome back to its sender; call it once, at once or
    // later (it does nothing once the listener has gone).
    using Answer = std::function<void(const CommandOutcome&)>;
    // waitForEnd: the sender waits for a region or item capture to end.
    using Run = std::function<void(RemoteCommand, bool waitForEnd, Answer)>;

    // listening: a non-blocking listening Unix socket that stays open while
    // the listener lives (or until Listen replaces it). owner: the only user
    // served.
    CommandListener(int listening, uid_t owner, Run run, QObject* parent = nullptr);
    ~CommandListener() override;

    // Serves a new listening socket instead (the old one's socket file was
    // removed); connections already waiting on the old one are taken first.
    void Listen(int listening);

    // How long a connection may take to send its message.
    static constexpr int kReadTimeoutMs = 2000;
    // Connections still sending their message. One more makes room by
    // turning the oldest away, so that idle peers cannot keep commands out.
    static constexpr int kMaxReading = 8;
    // Commands whose outcome is awaited (a region capture waits for the
    // user); more are turned away as busy.
    static constexpr int kMaxWaiting = 32;

  private:
    class Connection;
    void acceptPending();
    void received(Connection* connection, const ParsedMessage& message);

    int listening_;
    uid_t owner_;
    Run run_;
    QSocketNotifier* notifier_;
    std::list<Connection*> reading_; // oldest first
    int waiting_ = 0;
};

} // namespace tavrel::triggers
