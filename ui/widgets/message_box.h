#pragma once

#include <QString>

class QWidget;

namespace tavrel::ui {

enum class MessageIcon { Error, Information };

// A modal message with one OK button; returns when the user has closed it.
void ShowMessage(QWidget* parent, const QString& text, const QString& title, MessageIcon icon);

} // namespace tavrel::ui
