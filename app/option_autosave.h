#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

namespace tavrel::app {

class ConfigBinding;

// Writes the configuration shortly after an option changes, not only when the
// window closes: a resident program is seldom closed by hand, and some ends
// give it no chance to write (the display going away, a killed process, a
// power cut). Typing is given a moment to settle; until it does, the newest
// options wait in memory, and they are still written when the toolkit ends
// the process for a lost display.
class OptionAutosave : public QObject {
    Q_OBJECT
  public:
    OptionAutosave(ConfigBinding& config, QWidget& window);
    ~OptionAutosave() override;

    // Starts following the window's option controls; from here every change
    // is written. Call once the configuration was read.
    void Watch();
    // Writes now whatever changed since the last write (the session is about
    // to end). A write that fails is reported on standard error and by
    // writeFailed, once: not again while the writes keep failing, only after
    // one has worked.
    void Flush();
    // An option changed: it is written once typing settles.
    void changed();
    // The window closed and wrote the options itself (or told why it could
    // not): nothing is left for later.
    void Finish();

  signals:
    // The error of a failed write, for the window to show.
    void writeFailed(const QString& error);

  private:
    ConfigBinding& config_;
    QWidget& window_;
    QTimer settle_;
    bool watching_ = false;
    bool failureShown_ = false;
    bool readOnlyShown_ = false;
};

} // namespace tavrel::app
