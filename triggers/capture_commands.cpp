/*
 * Runs the standard capture and its repeat timer. A capture reads the current options from the
 * save context, hands a choice to the grab callback, and saves the returned picture through the
 * save callback with the resize flag. The constructor wires the auto-capture box, the seconds box
 * and the timer together. StandardCapture captures once while the box is clear; otherwise each
 * call starts or stops the timer, and every tick captures again while the box stays set.
 */
#include "triggers/capture_commands.h"

#include "capture/option_rules.h"
#include "capture/save_context.h"
#include "persist/language_strings.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/message_box.h"

#include <QLineEdit>

namespace tavrel::triggers {

CaptureCommands::CaptureCommands(Controls controls, capture::SaveContext& context,
                                 const persist::LanguageStrings& texts, Grab grab, Save save)
    : controls_(controls), context_(context), texts_(texts), grab_(std::move(grab)),
      save_(std::move(save)) {
    // Clearing the box stops the timer through VerificarAuto, and every edit of the seconds text
    // is checked as it is typed.
    connect(&tmrCap, &ui::Timer::tick, this, &CaptureCommands::CaptureTick);
    connect(controls_.chkAuto, &ui::CheckBox::valueChanged, this, &CaptureCommands::VerificarAuto);
    connect(controls_.txtSeg, &QLineEdit::textChanged, this, &CaptureCommands::ValidateAutoSeconds);
}

void CaptureCommands::captureOnce(Done done) {
    // Settings are read afresh at each capture, so a change of options applies from the next
    // capture or tick on.
    const capture::Settings settings = context_.settings();
    const bool resize = settings.resizeStandard == capture::kSet;
    const capture::StandardChoice choice{
        .activeWindowOnly = settings.activeWindowOnly == capture::kSet,
        .monitors = settings.standardMonitors,
        .drawPointer = settings.drawPointer == capture::kSet,
    };
    // The resize flag and done are captured by value because the grab may hand the picture back
    // later from the event loop, after this call has returned.
    grab_(choice, [this, resize, done = std::move(done)](capture::CapturedPicturePtr picture) {
        const CommandOutcome outcome = save_(std::move(picture), resize);
        if (done) {
            done(outcome);
        }
    });
}

void CaptureCommands::StandardCapture(Done done) {
    // A missing done becomes a no-op, so every branch below can call it without checking.
    if (!done) {
        done = [](const CommandOutcome&) {};
    }
    if (controls_.chkAuto->value() == capture::kClear) {
        captureOnce(std::move(done));
        return;
    }
    // With the box set, the same key stops a running timer; the answer is an ok without a file.
    if (tmrCap.enabled()) {
        tmrCap.setEnabled(false);
        context_.showStatus(persist::line::kIdle);
        done({});
        return;
    }
    const auto period = capture::AutoCapturePeriodMs(controls_.txtSeg->text().toStdString());
    if (!period) {
        // An empty box or more seconds than the timer can count: say so
        // instead of starting a timer that would not do what the box says.
        ui::ShowMessage(controls_.messageParent,
                        QString::fromStdString(texts_.line(persist::line::kNotANumber)),
                        QString::fromStdString(texts_.line(persist::line::kMessageTitle)),
                        ui::MessageIcon::Error);
        done({false, "the automatic capture's seconds are not a number it can count"});
        return;
    }
    tmrCap.setInterval(*period);
    tmrCap.setEnabled(true);
    context_.showStatus(persist::line::kAutoRunning);
    done({});
}

void CaptureCommands::ToggleAutoCapture() {
    controls_.chkAuto->setValue(controls_.chkAuto->value() == capture::kSet ? capture::kClear
                                                                            : capture::kSet);
    // The box's change runs VerificarAuto; a greyed box that became set runs
    // it through the same signal.
}

void CaptureCommands::VerificarAuto() {
    if (controls_.chkAuto->value() == capture::kSet) {
        controls_.txtSeg->setEnabled(true);
        return;
    }
    controls_.txtSeg->setEnabled(false);
    tmrCap.setEnabled(false);
    context_.showStatus(persist::line::kIdle);
}

void CaptureCommands::CaptureTick() {
    // A tick that comes after the box was cleared takes nothing; the box's own change normally
    // stops the timer first.
    if (controls_.chkAuto->value() != capture::kSet) {
        return;
    }
    // Timed captures pass no done, so their outcomes reach no caller.
    captureOnce({});
}

void CaptureCommands::ValidateAutoSeconds() {
    // A correction may carry a message, a replacement text, both or neither.
    const auto correction = capture::AutoSecondsChanged(controls_.txtSeg->text().toStdString());
    if (correction.messageLine != 0) {
        ui::ShowMessage(controls_.messageParent,
                        QString::fromStdString(texts_.line(correction.messageLine)),
                        QString::fromStdString(texts_.line(persist::line::kMessageTitle)),
                        ui::MessageIcon::Error);
    }
    if (correction.newText) {
        // setText emits textChanged, so this check runs once more on the corrected text.
        controls_.txtSeg->setText(QString::fromStdString(*correction.newText));
    }
}

} // namespace tavrel::triggers
