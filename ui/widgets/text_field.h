#pragma once

#include <QLineEdit>
#include <QPointer>

namespace tavrel::ui {

// A one-line text field that also reports when the user leaves it inside the
// program: the focus moves to another control of the window (a click, Tab), or
// the field goes out of sight with its page or its window. Switching to
// another application is no leaving: the field keeps the window's focus and
// the user comes back to it, perhaps after making the folder just typed.
class TextField : public QLineEdit {
    Q_OBJECT
  public:
    explicit TextField(QWidget* parent = nullptr);

  signals:
    void focusLost();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void leave();

    // The focus came in and has not left the field inside the program yet.
    bool entered_ = false;
    // The window whose closing this field watches.
    QPointer<QWidget> watchedWindow_;
};

} // namespace tavrel::ui
