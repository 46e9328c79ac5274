#pragma once

#include "capture/notice_pacing.h"

#include <QObject>
#include <QString>

namespace tavrel::persist {
class LanguageStrings;
}

namespace tavrel::app {

// The desktop notification after a capture saved while the window is hidden
// in the notification area: the file's name, a thumbnail, and the actions
// that open the picture (a click on the notice) and its folder. Each notice replaces the one before
// instead of stacking up, and timed captures get at most one a second.
class CaptureNotice : public QObject {
    Q_OBJECT
  public:
    explicit CaptureNotice(const persist::LanguageStrings& texts, QObject* parent = nullptr);

    // Sends the notice for the file at path, unless it comes too soon after
    // the last one. False when nothing was sent.
    bool Announce(const QString& path);

  private slots:
    void actionInvoked(uint id, const QString& action);

  private:
    void watchActions();

    const persist::LanguageStrings& texts_;
    capture::NoticePacing pacing_;
    uint shownId_ = 0;     // the notice on screen, which the next one replaces
    QString shownCapture_; // the file it announces
    bool acted_ = false;   // one of its actions has been carried out
    bool watching_ = false;
};

} // namespace tavrel::app
