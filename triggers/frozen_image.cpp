/*
 * Copies a captured picture into a new QImage. Eight-bit indexed pictures keep their bytes and
 * take the palette as the colour table; any other picture is read as four bytes a pixel and
 * rebuilt as opaque RGB32. An empty picture, or an image the toolkit cannot allocate, gives a null
 * image.
 */
#include "triggers/frozen_image.h"

#include <cstring>

namespace tavrel::triggers {

QImage FrozenImage(const capture::CapturedPicture& picture) {
    if (picture.empty() || picture.data() == nullptr) {
        return {};
    }
    const int width = picture.width();
    const int height = picture.height();
    if (picture.format() == platform::PixelFormat::Indexed8) {
        QImage image(width, height, QImage::Format_Indexed8);
        if (image.isNull()) {
            return {};
        }
        QList<QRgb> colours;
        // A picture without a palette gives an empty colour table.
        for (const auto& entry : picture.palette().value_or(platform::Palette{})) {
            colours.push_back(qRgb(entry.red, entry.green, entry.blue));
        }
        image.setColorTable(colours);
        for (int row = 0; row < height; ++row) {
            // Rows are copied one by one because the picture's stride and the image's padded scan
            // line may differ; only width bytes of each row are taken.
            std::memcpy(image.scanLine(row),
                        picture.data() + static_cast<std::size_t>(row) * picture.stride(),
                        static_cast<std::size_t>(width));
        }
        return image;
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* from =
            picture.data() + static_cast<std::size_t>(row) * picture.stride();
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < width; ++col) {
            const std::uint8_t* p = from + 4 * static_cast<std::size_t>(col);
            // Bytes are taken as blue, green, red, and qRgb makes alpha 255, so the fourth byte is
            // never read: bytes 10, 20, 30, x give red 30, green 20, blue 10.
            to[col] = qRgb(p[2], p[1], p[0]);
        }
    }
    return image;
}

} // namespace tavrel::triggers
