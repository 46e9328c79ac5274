/*
 * Maps Qt's three check states to the values 0, 1 and 2 and back, and reports each state change as
 * valueChanged with the new value. User clicks go through nextCheckState into toggleValue, so a
 * greyed box becomes set instead of following Qt's own tristate cycle.
 */
#include "ui/widgets/check_box.h"

#include <QtGlobal>

namespace tavrel::ui {

CheckBox::CheckBox(QWidget* parent) : QCheckBox(parent) {
    // Qt 6.7 replaced stateChanged(int) with checkStateChanged(Qt::CheckState)
    // and 6.8 warns about the old signal; older releases have only that one.
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    connect(this, &QCheckBox::checkStateChanged, this,
            [this](Qt::CheckState) { emit valueChanged(value()); });
#else
    connect(this, &QCheckBox::stateChanged, this, [this](int) { emit valueChanged(value()); });
#endif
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
    // Any value but 1 or 2, such as -1, clears the box, and tristate goes off so a click cannot
    // reach greyed.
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
