#include "ui/widgets/screen_overlay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace tavrel::ui {

QScreen* ScreenAt(QPoint corner) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().topLeft() == corner) {
            return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

QRect ScreenPlacement::WindowArea(QRect monitor) const {
    if (!devicePixels_) {
        return monitor;
    }
    // The toolkit keeps a screen's corner in pixels and divides only what
    // lies inside by its scale; rounded up, the window may reach a pixel past
    // the monitor, never fall short of it.
    const QScreen* on = ScreenAt(monitor.topLeft());
    const qreal ratio = on != nullptr ? on->devicePixelRatio() : 1.0;
    return QRect(monitor.topLeft(), QSize(static_cast<int>(std::ceil(monitor.width() / ratio)),
                                          static_cast<int>(std::ceil(monitor.height() / ratio))));
}

QPointF ScreenPlacement::MonitorPoint(QPointF position, double unitPixels) const {
    return devicePixels_ ? position * unitPixels : position;
}

void ScreenPlacement::ShowOver(QWidget& window, QScreen* screen, QRect area, Focus focus) const {
    if (devicePixels_) {
        window.setGeometry(area);
        window.show();
        window.raise();
        return;
    }
    if (screen != nullptr) {
        window.setGeometry(screen->geometry());
        window.winId(); // the native window exists before it is given a screen
        window.windowHandle()->setScreen(screen);
    }
    window.showFullScreen();
    window.raise();
    if (focus == Focus::Take) {
        window.activateWindow();
    }
}

} // namespace tavrel::ui
