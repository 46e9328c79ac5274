#pragma once

#include <QColor>
#include <cstdint>

namespace tavrel::ui {

// The colour a 32-bit colour value of the program's files stands for:
// 0x00BBGGRR is a direct colour, 0x80000000 + n the system colour n (the
// desktop's palette colour of that role). For any other value the low 24 bits
// are taken as a direct colour.
QColor ColourFromValue(std::int32_t value);

} // namespace tavrel::ui
