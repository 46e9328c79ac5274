#include "app/program_icon.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>

namespace tavrel::app {
namespace {

// A camera lens inside a capture frame's corner marks, drawn at each size so
// that small icons stay sharp.
QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath body;
    body.addRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.2, s * 0.2);
    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0, QColor(0x2f, 0x80, 0xed));
    fill.setColorAt(1, QColor(0x1c, 0x4f, 0xb8));
    p.fillPath(body, fill);
    QPen corners(Qt::white, qMax(1.0, s * 0.07), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(corners);
    const qreal a = s * 0.22;
    const qreal b = s * 0.78;
    const qreal l = s * 0.16;
    p.drawPolyline(QPolygonF({{a, a + l}, {a, a}, {a + l, a}}));
    p.drawPolyline(QPolygonF({{b - l, a}, {b, a}, {b, a + l}}));
    p.drawPolyline(QPolygonF({{a, b - l}, {a, b}, {a + l, b}}));
    p.drawPolyline(QPolygonF({{b - l, b}, {b, b}, {b, b - l}}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(s / 2, s / 2), s * 0.15, s * 0.15);
    p.setBrush(QColor(0x1c, 0x4f, 0xb8));
    p.drawEllipse(QPointF(s / 2, s / 2), s * 0.08, s * 0.08);
    return pixmap;
}

// The drawn icon, kept for the run by the application object, so that the
// window, the notification area and the about window share one drawing and
// its pictures go before the toolkit does.
class IconCache : public QObject {
  public:
    explicit IconCache(QObject* application) : QObject(application) {
        for (int size : {16, 22, 24, 32, 48, 64, 128}) {
            icon.addPixmap(DrawIcon(size));
        }
    }
    QIcon icon;
};

} // namespace

QIcon ProgramIcon() {
    static QPointer<IconCache> cache;
    if (cache == nullptr) {
        cache = new IconCache(QCoreApplication::instance());
    }
    return cache->icon;
}

} // namespace tavrel::app
