#pragma once

#include <QCheckBox>

namespace tavrel::ui {

// A check box whose value is 0 (clear), 1 (set) or 2 (greyed). Only code sets
// the greyed value; a click on a greyed box sets it. Every change, by the user
// or by code, is announced through valueChanged.
class CheckBox : public QCheckBox {
    Q_OBJECT
  public:
    explicit CheckBox(QWidget* parent = nullptr);

    int value() const;
    void setValue(int value);
    // What a click on the box's caption does: 0 and 1 swap, greyed becomes set.
    void toggleValue();

  signals:
    void valueChanged(int value);

  protected:
    void nextCheckState() override;
};

} // namespace tavrel::ui
