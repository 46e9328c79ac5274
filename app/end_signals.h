#pragma once

#include <QObject>

class QSocketNotifier;

namespace tavrel::app {

// SIGTERM, SIGINT and SIGHUP (log-out, shutdown, a closed terminal) end the
// program through the same path as closing its window, so that every option
// is kept. A handler may only write to a pipe and set a flag; the event loop
// does the rest.

// Catches the end signals from here on. Called first thing once the program
// knows it is the one that runs, before the slow parts of start-up: a request
// that arrives while the window is being built is remembered, not lost, and
// does not end the process half-way. False when the pipe could not be made:
// the signals then end the program as before, without saving.
bool CatchEndSignals();

// True once an end signal arrived, whether or not the event loop has seen it
// yet.
bool EndWasRequested();

// The event loop's side of the caught signals.
class EndSignals : public QObject {
    Q_OBJECT
  public:
    explicit EndSignals(QObject* parent = nullptr);
    // The signals end the process again from here on.
    ~EndSignals() override;

    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

  signals:
    // Each time a signal arrives; may come from inside a nested event loop
    // (a message box, or start-up's own event processing).
    void endRequested();

  private:
    void drain();
    QSocketNotifier* notifier_ = nullptr;
};

// Closes every window that holds the program in a loop of its own (message
// boxes, dialogs) as if the user had cancelled it, so that an end request is
// never left waiting for a click.
void DismissModalWindows();

} // namespace tavrel::app
