#include "ui/widgets/check_box.h"

namespace tavrel::ui {

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::stateChanged, this, [this](int) { emit valueChanged(value()); });
}

int CheckBox::value() const {
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

void CheckBox::setValue(int value) {
    if (value == 2) {
        setTristate(true);
        setCheckState(Qt::PartiallyChecked);
        return;
    }
    setCheckState(value == 1 ? Qt::Checked : Qt::Unchecked);
    setTristate(false);
}

void CheckBox::toggleValue() {
    setValue(value() == 1 ? 0 : 1);
}

void CheckBox::nextCheckState() {
    toggleValue();
}

} // namespace tavrel::ui
