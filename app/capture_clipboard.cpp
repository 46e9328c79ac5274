#include "app/capture_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <cstdio>

namespace tavrel::app {

bool CopyCaptureToClipboard(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tavrel-screenshot: the capture was not copied: %s: %s\n",
                     qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    const QByteArray bytes = file.readAll();
    QBuffer contents;
    contents.setData(bytes);
    QImageReader reader(&contents);
    const QByteArray format = reader.format();
    const QImage picture = reader.read();
    if (picture.isNull()) {
        std::fprintf(stderr, "tavrel-screenshot: the capture was not copied: %s: %s\n",
                     qPrintable(path), qPrintable(reader.errorString()));
        return false;
    }
    QByteArray png = bytes;
    if (format != "png") {
        QBuffer encoded(&png);
        png.clear();
        encoded.open(QIODevice::WriteOnly);
        if (!picture.save(&encoded, "PNG")) {
            std::fprintf(stderr, "tavrel-screenshot: the capture was not copied: %s\n",
                         qPrintable(path));
            return false;
        }
    }
    auto* data = new QMimeData;
    data->setImageData(picture);
    data->setData(QStringLiteral("image/png"), png);
    // The clipboard owns the data from here on.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return true;
}

} // namespace tavrel::app
