#pragma once

#include <QLineEdit>

namespace tavrel::ui {

// A one-line text field that also reports when the focus leaves it.
class TextField : public QLineEdit {
    Q_OBJECT
  public:
    explicit TextField(QWidget* parent = nullptr);

  signals:
    void focusLost();

  protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace tavrel::ui
