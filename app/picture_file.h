#pragma once

#include <QImage>
#include <QString>

namespace tavrel::app {

// Reads a picture file of any format Qt reads. Files named .png or .bmp are
// read as what their name says, without probing every image plugin (which
// costs more at start-up than decoding all of a theme's pictures), and an
// uncompressed 32-bit BMP (the form of the shipped themes) is read row by row
// straight into the image; when such a file holds another format, it is read
// the general way. A null image when the file cannot be read. Safe on any
// thread.
QImage ReadPictureFile(const QString& file);

// An uncompressed 32-bit BMP of the form ui::ParseBmp32 takes; a null image for
// any other file.
QImage ReadBmp32File(const QString& file);

} // namespace tavrel::app
