#pragma once

#include "ui/twips.h"

#include <QRect>
#include <QWidget>

namespace tavrel::ui {

// Places a control by its design rectangle in twips.
inline void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                        TwipsToPixels(height));
}

} // namespace tavrel::ui
