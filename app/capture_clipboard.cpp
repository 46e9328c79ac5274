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
    auto* data = new QMimeData;
    data->setImageData(picture);
    // A PNG file is offered as it is. For the other formats the toolkit
    // offers "image/png" as well and encodes it only when a program pastes:
    // a full-screen PNG encode here would hold up the window after every
    // capture for a paste that may never come.
    if (format == "png") {
        data->setData(QStringLiteral("image/png"), bytes);
    }
    // The clipboard owns the data from here on.
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    return true;
}

} // namespace tavrel::app
