#include "triggers/command_listener.h"

#include "triggers/peer_user.h"
#include "ui/file_descriptor.h"

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <string>
#include <sys/socket.h>

namespace tavrel::triggers {
namespace {

constexpr int kRetryMs = 100;

// The answer is a few bytes on a fresh socket: it fits its buffer at once. A
// peer that has gone loses nothing by not getting it.
void Answer(int fd, const std::string& reply) {
    (void)::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

} // namespace

class CommandListener::Connection : public QObject {
  public:
    Connection(ui::FileDescriptor fd, CommandListener& listener)
        : QObject(&listener), fd_(std::move(fd)),
          notifier_(new QSocketNotifier(fd_.get(), QSocketNotifier::Read, this)) {
        connect(notifier_, &QSocketNotifier::activated, this, [this, &listener] {
            if (const auto message = Read()) {
                listener.finish(this, *message);
            }
        });
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this, &listener] {
            listener.finish(this, ParsedMessage{std::nullopt, "no message in time"});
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

    // Answers and closes; the object goes once its signal has returned.
    void Close(const std::string& reply) {
        notifier_->setEnabled(false);
        timer_.stop();
        Answer(fd_.get(), reply);
        fd_.close();
        deleteLater();
    }
    bool open() const { return fd_.valid(); }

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

void CommandListener::acceptPending() {
    for (;;) {
        ui::FileDescriptor fd(
            ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd.valid()) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The connection waits in the queue, and the socket would
                // wake the loop again at once: look again in a while.
                notifier_->setEnabled(false);
                QTimer::singleShot(kRetryMs, this, [this] { notifier_->setEnabled(true); });
            }
            // Otherwise none is left, or the one that was has given up.
            return;
        }
        if (PeerUid(fd.get()) != owner_) {
            Answer(fd.get(), ErrorReply("refused: not the same user"));
            continue;
        }
        if (open_ >= kMaxConnections) {
            Answer(fd.get(), ErrorReply("busy"));
            continue;
        }
        ++open_;
        new Connection(std::move(fd), *this);
    }
}

void CommandListener::finish(Connection* connection, const ParsedMessage& message) {
    if (!connection->open()) {
        return;
    }
    --open_;
    connection->Close(message.command ? OkReply() : ErrorReply(message.error));
    // Only after the answer: a command may open a window or a message box
    // that waits for the user.
    if (message.command) {
        run_(*message.command);
    }
}

} // namespace tavrel::triggers
