/*
 * Paints the program icon into a transparent, premultiplied ARGB image with antialiasing. Every
 * measure is a fraction of size, so one drawing serves each size: a rounded body with a vertical
 * blue gradient, four white corner marks, and a lens of two circles.
 */
#include "app/program_icon_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tavrel::app {

// A camera lens inside a capture frame's corner marks.
QImage DrawProgramIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QPainterPath body;
    body.addRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.2, s * 0.2);
    QLinearGradient fill(0, 0, 0, s);
    fill.setColorAt(0, QColor(0x2f, 0x80, 0xed));
    fill.setColorAt(1, QColor(0x1c, 0x4f, 0xb8));
    p.fillPath(body, fill);
    // The pen never gets thinner than 1 pixel; at 8 pixels, 0.07 × 8 would give only 0.56.
    QPen corners(Qt::white, qMax(1.0, s * 0.07), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(corners);
    // a and b are the near and far corners of the frame, and l is the arm of each mark: at 32
    // pixels, a = 7.04, b = 24.96 and l = 5.12.
    const qreal a = s * 0.22;
    const qreal b = s * 0.78;
    const qreal l = s * 0.16;
    p.drawPolyline(QPolygonF({{a, a + l}, {a, a}, {a + l, a}}));
    p.drawPolyline(QPolygonF({{b - l, a}, {b, a}, {b, a + l}}));
    p.drawPolyline(QPolygonF({{a, b - l}, {a, b}, {a + l, b}}));
    p.drawPolyline(QPolygonF({{b - l, b}, {b, b}, {b, b - l}}));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A white disc of 0.15 × size with a centre of 0.08 × size in the body's darker gradient
    // colour draws the lens.
    p.drawEllipse(QPointF(s / 2, s / 2), s * 0.15, s * 0.15);
    p.setBrush(QColor(0x1c, 0x4f, 0xb8));
    p.drawEllipse(QPointF(s / 2, s / 2), s * 0.08, s * 0.08);
    return image;
}

} // namespace tavrel::app
