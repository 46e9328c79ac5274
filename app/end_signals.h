#pragma once

#include <QObject>

class QSocketNotifier;

namespace tavrel::app {

// Turns SIGTERM, SIGINT and SIGHUP (log-out, shutdown, a closed terminal) into
// a signal of the event loop, so that the program ends through the same path
// as closing its window and keeps every option. A handler may only write to
// a pipe; the loop does the rest.
class EndSignals : public QObject {
    Q_OBJECT
  public:
    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // False when the pipe could not be made: the signals then end the program
    // as before, without saving.
    bool active() const { return notifier_ != nullptr; }

  signals:
    void endRequested();

  private:
    void drain();
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tavrel::app
