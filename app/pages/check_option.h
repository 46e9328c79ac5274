#pragma once

#include "ui/widgets/caption_label.h"
#include "ui/widgets/check_box.h"

#include <QRadioButton>

namespace tavrel::app {

// A check box sized to its box alone with its caption label to the right:
// the caption toggles the box.
struct CheckOption {
    ui::CheckBox* box = nullptr;
    ui::CaptionLabel* caption = nullptr; // lblCheckBox(i)
};
CheckOption MakeCheckOption(const QString& caption, int x, int y, QWidget* parent);

// An option button with its caption label.
struct RadioOption {
    QRadioButton* button = nullptr;
    ui::CaptionLabel* caption = nullptr;
};
RadioOption MakeRadioOption(const QString& caption, int x, int y, QWidget* parent);

} // namespace tavrel::app
