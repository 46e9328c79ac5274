#include "ui/widgets/text_field.h"

#include <QFocusEvent>

namespace tavrel::ui {

TextField::TextField(QWidget* parent) : QLineEdit(parent) {}

void TextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A pop-up (a context menu of the field itself) takes the focus only for a
    // moment; the field has not been left.
    if (event->reason() != Qt::PopupFocusReason) {
        emit focusLost();
    }
}

} // namespace tavrel::ui
