/*
 * Shows a blocking QMessageBox with an error or information icon and one OK button.
 */
#include "ui/widgets/message_box.h"

#include <QMessageBox>

namespace tavrel::ui {

void ShowMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                    title, text, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("message"));
    box.exec();
}

} // namespace tavrel::ui
