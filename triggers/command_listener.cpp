#include "triggers/command_listener.h"

#include "triggers/peer_user.h"
#include "ui/file_descriptor.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>

namespace tavrel::triggers {
namespace {

constexpr int kRetryMs = 100;

// An answer is one short line on a socket whose buffer holds far more. A
// peer that has gone loses nothing by not getting it.
void Send(int fd, const std::string& reply) {
    (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// The peer closed its end: it gave up waiting and reported the command as
// failed, so the command must not run now. A peer that only ended its
// sending (shutdown) still reads the answer.
bool PeerGone(int fd) {
    pollfd check{fd, POLLIN, 0};
    return ::poll(&check, 1, 0) > 0 && (check.revents & (POLLHUP | POLLERR)) != 0;
}

} // namespace

class CommandListener::Connection : public QObject {
  public:
    Connection(ui::FileDescriptor fd, CommandListener& listener)
        : QObject(&listener), fd_(std::move(fd)),
          notifier_(new QSocketNotifier(fd_.get(), QSocketNotifier::Read, this)) {
        connect(notifier_, &QSocketNotifier::activated, this, [this, &listener] {
            if (const auto message = Read()) {
                listener.received(this, *message);
            }
        });
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this, &listener] {
            listener.received(this, ParsedMessage{std::nullopt, "no message in time"});
        });
        timer_.start(kReadTimeoutMs);
    }

    // Reads what has come; the message once it is all there (or can be no
    // message).
    std::optional<ParsedMessage> Read() {
        char buffer[kMaxMessageBytes];
        const ssize_t n = ::recv(fd_.get(), buffer, kMaxMessageBytes - received_.size(), 0);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                return std::nullopt;
            }
            return ParsedMessage{std::nullopt, "cannot read the message"};
        }
        received_.append(buffer, static_cast<std::size_t>(n));
        if (n == 0 || MessageComplete(received_)) {
            return ParseCommandMessage(received_);
        }
        return std::nullopt;
    }

    // Nothing more is read from the peer.
    void StopReading() {
        notifier_->setEnabled(false);
        timer_.stop();
    }
    void Say(const std::string& reply) { Send(fd_.get(), reply); }
    // Answers and closes; the object goes once its signal has returned.
    void Close(const std::string& reply) {
        StopReading();
        Say(reply);
        fd_.close();
        deleteLater();
    }
    bool Gone() const { return PeerGone(fd_.get()); }

  private:
    ui::FileDescriptor fd_;
    QSocketNotifier* notifier_;
    QTimer timer_;
    std::string received_;
};

CommandListener::CommandListener(int listening, uid_t owner, Run run, QObject* parent)
    : QObject(parent), listening_(listening), owner_(owner), run_(std::move(run)),
      notifier_(new QSocketNotifier(listening, QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, &CommandListener::acceptPending);
}

CommandListener::~CommandListener() = default;

void CommandListener::Listen(int listening) {
    acceptPending();
    delete notifier_;
    listening_ = listening;
    notifier_ = new QSocketNotifier(listening, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CommandListener::acceptPending);
    acceptPending();
}

void CommandListener::acceptPending() {
    for (;;) {
        ui::FileDescriptor fd(
            ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd.valid()) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The connection waits in the queue, and the socket would
                // wake the loop again at once: look again in a while.
                notifier_->setEnabled(false);
                QTimer::singleShot(kRetryMs, notifier_, [this] { notifier_->setEnabled(true); });
            }
            // Otherwise none is left, or the one that was has given up.
            return;
        }
        if (PeerUid(fd.get()) != owner_) {
            Send(fd.get(), ErrorReply("refused: not the same user"));
            continue;
        }
        if (waiting_ >= kMaxWaiting) {
            Send(fd.get(), ErrorReply("busy"));
            continue;
        }
        if (static_cast<int>(reading_.size()) >= kMaxReading) {
            Connection* oldest = reading_.front();
            reading_.pop_front();
            oldest->Close(ErrorReply("busy"));
        }
        reading_.push_back(new Connection(std::move(fd), *this));
    }
}

void CommandListener::received(Connection* connection, const ParsedMessage& message) {
    const auto at = std::find(reading_.begin(), reading_.end(), connection);
    if (at == reading_.end()) {
        return;
    }
    reading_.erase(at);
    if (!message.command) {
        connection->Close(ErrorReply(message.error));
        return;
    }
    connection->StopReading();
    if (connection->Gone()) {
        connection->Close(std::string());
        return;
    }
    connection->Say(StartedReply());
    ++waiting_;
    QPointer<Connection> pending(connection);
    auto answered = std::make_shared<bool>(false);
    run_(*message.command, message.waitForEnd,
         [this, pending, answered](const CommandOutcome& outcome) {
             if (pending == nullptr || *answered) {
                 return;
             }
             *answered = true;
             --waiting_;
             pending->Close(outcome.ok ? OkReply(outcome.detail) : ErrorReply(outcome.detail));
         });
}

} // namespace tavrel::triggers
