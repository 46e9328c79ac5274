#include "ui/widgets/screen_overlay.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace tavrel::ui {

QScreen* ScreenAt(QPoint corner) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().topLeft() == corner) {
            return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

bool ScreensPlacedByCompositor() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void ShowOverScreen(QWidget& window, QScreen* screen, QRect area) {
    if (!ScreensPlacedByCompositor()) {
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
    window.activateWindow();
}

} // namespace tavrel::ui
