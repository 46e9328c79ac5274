#pragma once

#include "ui/widgets/caption_label.h"

#include <QLabel>

namespace tavrel::app {

// A small picture button with a caption on top that takes the click, like the
// "..." next to the folder box and the quality steps.
struct SmallButton {
    QLabel* image = nullptr;             // imgPeq(i)
    ui::CaptionLabel* caption = nullptr; // lblPeq(i)
};

SmallButton MakeSmallButton(const QString& caption, int x, int y, QWidget* parent);

} // namespace tavrel::app
