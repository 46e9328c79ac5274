#include "ui/widgets/text_field.h"

#include <QFocusEvent>
#include <QHideEvent>
#include <QShowEvent>

namespace tavrel::ui {

TextField::TextField(QWidget* parent) : QLineEdit(parent) {}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    // Before the window's own close handler, which may keep what the fields
    // hold: a field left by closing the window has had its rule by then.
    if (watched == watchedWindow_ && event->type() == QEvent::Close) {
        leave();
    }
    return QLineEdit::eventFilter(watched, event);
}

void TextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    entered_ = true;
    if (QWidget* top = window(); top != this && top != watchedWindow_) {
        if (watchedWindow_) {
            watchedWindow_->removeEventFilter(this);
        }
        watchedWindow_ = top;
        top->installEventFilter(this);
    }
}

void TextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A pop-up (a context menu of the field itself) takes the focus only for a
    // moment, and another application taking the activation leaves the field
    // the window's focus: neither is leaving the field.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
        leave();
    }
}

void TextField::hideEvent(QHideEvent* event) {
    QLineEdit::hideEvent(event);
    // Changing the page leaves the field, also when the window had lost the
    // activation before. A window that the window system
    // hides (minimised) is not closed.
    if (!event->spontaneous()) {
        leave();
    }
}

void TextField::showEvent(QShowEvent* event) {
    QLineEdit::showEvent(event);
    // Shown again with its page while it still holds the window's focus: the
    // user is back in the field without the focus coming in anew.
    if (!event->spontaneous() && window()->focusWidget() == this) {
        entered_ = true;
    }
}

void TextField::leave() {
    if (entered_) {
        entered_ = false;
        emit focusLost();
    }
}

} // namespace tavrel::ui
