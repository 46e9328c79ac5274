#pragma once

#include <QImage>

namespace tavrel::app {

// The program's icon at one size, drawn for that size so that small icons
// stay sharp. Needs no display: the window draws it at run time, and the
// build draws the desktop's icon files from it.
QImage DrawProgramIcon(int size);

} // namespace tavrel::app
