#pragma once

#include "platform/wayland/screen_copier.h"

#include <QImage>

namespace tavrel::test {

// What the screen shows now in a rectangle of the layout, as the tests
// compare it; a null image when it cannot be read.
inline QImage ReadScreen(platform::ScreenCopier& copier, platform::Rect area) {
    const auto pixels = copier.Read(area);
    if (!pixels) {
        return {};
    }
    return QImage(pixels->storage->data(), pixels->width, pixels->height, pixels->stride,
                  QImage::Format_RGB32)
        .copy();
}

} // namespace tavrel::test
