#pragma once

#include "capture/captured_picture.h"
#include "capture/grab.h"
#include "triggers/command_message.h"

#include "ui/widgets/timer.h"
#include <QObject>
#include <functional>

class QLineEdit;
class QWidget;

namespace tavrel::capture {
class SaveContext;
}
namespace tavrel::persist {
class LanguageStrings;
}
namespace tavrel::ui {
class CheckBox;
}

namespace tavrel::triggers {

// The standard capture and the timer that repeats it. Auto-capture is Off
// (box clear), Armed (box set, timer off) or Running (box set, timer on).
class CaptureCommands : public QObject {
    Q_OBJECT
  public:
    struct Controls {
        ui::CheckBox* chkAuto;
        QLineEdit* txtSeg;
        QWidget* messageParent;
    };
    // Grabs what the options choose (monitors or the active window, with or
    // without the pointer) for a capture, and hands the picture on once it is
    // read (at once, or later from the event loop where the desktop reads it
    // in another process).
    using Grab = std::function<void(const capture::StandardChoice& choice,
                                    std::function<void(capture::CapturedPicturePtr)> done)>;
    // Hands a grabbed picture to saving with its resize flag; the outcome
    // carries the file's path, or why none was written.
    using Save = std::function<CommandOutcome(capture::CapturedPicturePtr, bool resize)>;
    // Gets what became of a standard capture command: the capture's outcome,
    // or (while auto-capture is set) an ok without a file once the timer was
    // started or stopped.
    using Done = std::function<void(const CommandOutcome&)>;

    CaptureCommands(Controls controls, capture::SaveContext& context,
                    const persist::LanguageStrings& texts, Grab grab, Save save);

    // One capture, or start / stop of the timer while auto-capture is set.
    void StandardCapture(Done done = {});
    // Sets or clears auto-capture (the standard key with Alt).
    void ToggleAutoCapture();
    // Applies the auto-capture box to the seconds box, the timer and the title.
    void VerificarAuto();
    bool running() const { return tmrCap.enabled(); }
    int period() const { return tmrCap.interval(); }

  private:
    void CaptureTick();
    void ValidateAutoSeconds();
    void captureOnce(Done done);

    Controls controls_;
    capture::SaveContext& context_;
    const persist::LanguageStrings& texts_;
    Grab grab_;
    Save save_;
    ui::Timer tmrCap;
};

} // namespace tavrel::triggers
