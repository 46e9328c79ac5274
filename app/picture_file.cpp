#include "app/picture_file.h"

#include <QFileInfo>
#include <QImageReader>

namespace tavrel::app {

QImage ReadPictureFile(const QString& file) {
    const QByteArray suffix = QFileInfo(file).suffix().toLower().toLatin1();
    if (suffix == "png" || suffix == "bmp") {
        QImageReader reader(file, suffix);
        reader.setAutoDetectImageFormat(false);
        QImage image = reader.read();
        if (!image.isNull()) {
            return image;
        }
    }
    QImageReader reader(file);
    return reader.read();
}

} // namespace tavrel::app
