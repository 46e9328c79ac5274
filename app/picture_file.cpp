#include "app/picture_file.h"

#include "ui/bmp32.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <bit>
#include <cstring>

namespace tavrel::app {
namespace {

// The 32-bit form the shipped themes use, copied row by row: the toolkit's
// reader converts every pixel on its own, which for the window's background
// costs more than a millisecond at each start.
QImage ReadBmp32(const QString& file) {
    if constexpr (std::endian::native != std::endian::little) {
        return {};
    }
    // Read rather than mapped: a theme file shortened while it is read must
    // not end the program with a bus error.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = in.readAll();
    const std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             static_cast<std::size_t>(bytes.size()));
    const auto layout = ui::ParseBmp32(data);
    if (!layout) {
        return {};
    }
    QImage image(layout->width, layout->height,
                 layout->alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(layout->width) * 4;
    for (int y = 0; y < layout->height; ++y) {
        const int stored = layout->bottomUp ? layout->height - 1 - y : y;
        const std::uint8_t* row =
            data.data() + layout->pixelOffset + static_cast<std::size_t>(stored) * rowBytes;
        std::memcpy(image.scanLine(y), row, rowBytes);
        if (!layout->alpha) {
            // An opaque image keeps 0xFF in the unused byte.
            auto* pixels = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            for (int x = 0; x < layout->width; ++x) {
                pixels[x] |= 0xFF000000U;
            }
        }
    }
    return image;
}

} // namespace

QImage ReadPictureFile(const QString& file) {
    const QByteArray suffix = QFileInfo(file).suffix().toLower().toLatin1();
    if (suffix == "bmp") {
        if (QImage image = ReadBmp32(file); !image.isNull()) {
            return image;
        }
    }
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
