#pragma once

#include "palette.h"

#include <QImage>

namespace tavrel::art {

// Sizes of the window's image controls, in pixels (design twips / 15).
inline constexpr QSize kBackgroundSize{550, 405};
inline constexpr QSize kLineSize{369, 3};
inline constexpr QSize kPageButtonSize{111, 91};
inline constexpr QSize kActionSize{97, 38};
inline constexpr QSize kSmallSize{20, 21};
inline constexpr QSize kTraySize{55, 38};
inline constexpr QSize kHelpSize{38, 38};

QImage Background(const Palette& palette);
QImage Separator(const Palette& palette);
// page: 0 general, 1 capture, 2 resize, 3 program options.
QImage PageButton(const Palette& palette, int page, bool hover);
QImage ActionButton(const Palette& palette, bool hover);
QImage SmallButton(const Palette& palette, bool hover);
QImage TrayButton(const Palette& palette, bool hover);
QImage HelpButton(const Palette& palette, bool hover);

} // namespace tavrel::art
