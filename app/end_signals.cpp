#include "app/end_signals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tavrel::app {

namespace {

constexpr std::array kEndSignals = {SIGTERM, SIGINT, SIGHUP};
// One pipe per process: signal handlers are process-wide.
int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t endRequested = 0;

void OnEndSignal(int) {
    const int saved = errno;
    endRequested = 1;
    const char byte = 1;
    // A full pipe already holds a request; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

void SetHandlers(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

bool CatchEndSignals() {
    if (pipeEnds[0] >= 0) {
        return true;
    }
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeEnds[0] = pipeEnds[1] = -1;
        return false;
    }
    SetHandlers(OnEndSignal);
    return true;
}

bool EndWasRequested() {
    return endRequested != 0;
}

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
    if (pipeEnds[0] < 0) {
        return;
    }
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::drain);
}

EndSignals::~EndSignals() {
    if (notifier_ == nullptr) {
        return;
    }
    SetHandlers(SIG_DFL);
    delete notifier_;
    notifier_ = nullptr;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void EndSignals::drain() {
    std::array<char, 64> bytes{};
    bool any = false;
    while (::read(pipeEnds[0], bytes.data(), bytes.size()) > 0) {
        any = true;
    }
    if (any) {
        emit endRequested();
    }
}

void DismissModalWindows() {
    // Each one closed uncovers the one it was opened over, if any. A window
    // that refuses to close would stay the active one: the count stops that.
    for (int left = 16; left > 0; --left) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) {
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->done(QDialog::Rejected);
        } else {
            modal->close();
        }
    }
}

} // namespace tavrel::app
