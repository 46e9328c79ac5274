/*
 * Builds the program's line icons as Qt painter paths on a 24 × 24 grid and draws them. Each icon
 * function fills an Icon's strokes path (outlines, drawn with the pen) and, for dots, its fills
 * path; DrawIcon maps the grid onto the target centre and size and paints strokes first, then
 * fills, so dots lie over the lines.
 */
#include "icons.h"

#include <QPainter>
#include <QPen>
#include <cmath>
#include <numbers>

namespace tavrel::art {

namespace {

// Starts a new subpath, so each segment stands on its own and is never joined to the last point
// drawn.
void Line(QPainterPath& path, double x1, double y1, double x2, double y2) {
    path.moveTo(x1, y1);
    path.lineTo(x2, y2);
}

void Circle(QPainterPath& path, double cx, double cy, double r) {
    path.addEllipse(QPointF(cx, cy), r, r);
}

} // namespace

Icon SlidersIcon() {
    Icon icon;
    // Three rails, each broken by its knob.
    struct Rail {
        double y;
        double knob;
    };
    for (const Rail rail : {Rail{6, 9}, Rail{12, 15}, Rail{18, 7}}) {
        // Rails sit at y 6, 12 and 18 with knobs at x 9, 15 and 7; each rail stops 2.6 units
        // either side of its knob's centre, just past the knob's 2.4 radius.
        Line(icon.strokes, 3, rail.y, rail.knob - 2.6, rail.y);
        Line(icon.strokes, rail.knob + 2.6, rail.y, 21, rail.y);
        Circle(icon.strokes, rail.knob, rail.y, 2.4);
    }
    return icon;
}

Icon CameraIcon() {
    Icon icon;
    QPainterPath body;
    // The body outline has corners rounded by quadratic curves of 2 units, and a raised part on
    // top from x 9.2 to 14.8 reaching y 4.6; the lens is a ring of radius 3.6 and the dot is
    // filled.
    body.moveTo(3, 9);
    body.quadTo(3, 7, 5, 7);
    body.lineTo(7.6, 7);
    body.lineTo(9.2, 4.6);
    body.lineTo(14.8, 4.6);
    body.lineTo(16.4, 7);
    body.lineTo(19, 7);
    body.quadTo(21, 7, 21, 9);
    body.lineTo(21, 17.5);
    body.quadTo(21, 19.5, 19, 19.5);
    body.lineTo(5, 19.5);
    body.quadTo(3, 19.5, 3, 17.5);
    body.closeSubpath();
    icon.strokes.addPath(body);
    Circle(icon.strokes, 12, 13, 3.6);
    Circle(icon.fills, 17.6, 10, 0.9);
    return icon;
}

Icon ResizeIcon() {
    Icon icon;
    // Two corner arrows pulling a frame apart, with the frame's other corners.
    icon.strokes.moveTo(14, 3.5);
    icon.strokes.lineTo(20.5, 3.5);
    icon.strokes.lineTo(20.5, 10);
    Line(icon.strokes, 20.5, 3.5, 13.5, 10.5);
    icon.strokes.moveTo(10, 20.5);
    icon.strokes.lineTo(3.5, 20.5);
    icon.strokes.lineTo(3.5, 14);
    Line(icon.strokes, 3.5, 20.5, 10.5, 13.5);
    // The two remaining frame corners, top left and bottom right, as short rounded L pieces that
    // stay open.
    icon.strokes.moveTo(3.5, 8.5);
    icon.strokes.lineTo(3.5, 5.5);
    icon.strokes.quadTo(3.5, 3.5, 5.5, 3.5);
    icon.strokes.lineTo(8.5, 3.5);
    icon.strokes.moveTo(20.5, 15.5);
    icon.strokes.lineTo(20.5, 18.5);
    icon.strokes.quadTo(20.5, 20.5, 18.5, 20.5);
    icon.strokes.lineTo(15.5, 20.5);
    return icon;
}

Icon GearIcon() {
    Icon icon;
    constexpr int kTeeth = 8;
    constexpr double kOuter = 9.6;
    constexpr double kInner = 7.2;
    // Eight teeth give a step of about 0.785 radians; angles grow clockwise on screen since Qt's y
    // axis points down.
    const double step = 2 * std::numbers::pi / kTeeth;
    QPainterPath gear;
    for (int i = 0; i < kTeeth; ++i) {
        // Each tooth rises from the inner radius at a − 0.30 step to the outer radius at a − 0.17
        // step, crosses to a + 0.17 step and falls back at a + 0.30 step. For tooth 0 the first
        // corner lies near (19.0, 10.3).
        const double a = i * step;
        // A tooth takes about 40 % of its step, with slanted flanks.
        const double corners[4][2] = {{a - 0.30 * step, kInner},
                                      {a - 0.17 * step, kOuter},
                                      {a + 0.17 * step, kOuter},
                                      {a + 0.30 * step, kInner}};
        for (int c = 0; c < 4; ++c) {
            const QPointF point(12 + corners[c][1] * std::cos(corners[c][0]),
                                12 + corners[c][1] * std::sin(corners[c][0]));
            if (i == 0 && c == 0) {
                gear.moveTo(point);
            } else {
                gear.lineTo(point);
            }
        }
        // The rim between two teeth follows the inner circle.
        const double from = a + 0.30 * step;
        const double to = a + 0.70 * step;
        // The rim ends at a + 0.70 step, which is where the next tooth's first corner sits, so the
        // outline stays one continuous line; after the eighth tooth it returns to the start, which
        // closeSubpath joins.
        for (int k = 1; k <= 4; ++k) {
            const double t = from + (to - from) * k / 4;
            gear.lineTo(12 + kInner * std::cos(t), 12 + kInner * std::sin(t));
        }
    }
    gear.closeSubpath();
    icon.strokes.addPath(gear);
    Circle(icon.strokes, 12, 12, 3.2);
    return icon;
}

Icon TrayIcon() {
    Icon icon;
    // A tray with an arrow going down into it.
    icon.strokes.moveTo(3.5, 13.5);
    icon.strokes.lineTo(3.5, 18.5);
    icon.strokes.quadTo(3.5, 20.5, 5.5, 20.5);
    icon.strokes.lineTo(18.5, 20.5);
    icon.strokes.quadTo(20.5, 20.5, 20.5, 18.5);
    icon.strokes.lineTo(20.5, 13.5);
    icon.strokes.moveTo(3.5, 14.5);
    icon.strokes.lineTo(8, 14.5);
    icon.strokes.lineTo(9.5, 16.8);
    icon.strokes.lineTo(14.5, 16.8);
    icon.strokes.lineTo(16, 14.5);
    icon.strokes.lineTo(20.5, 14.5);
    Line(icon.strokes, 12, 3, 12, 11.5);
    icon.strokes.moveTo(8.5, 8);
    icon.strokes.lineTo(12, 11.5);
    icon.strokes.lineTo(15.5, 8);
    return icon;
}

Icon HelpIcon() {
    Icon icon;
    Circle(icon.strokes, 12, 12, 9.5);
    // The question mark: a hook ending in a short stem, and its dot.
    icon.strokes.moveTo(9.1, 9.3);
    icon.strokes.cubicTo(9.1, 7.6, 10.4, 6.5, 12.1, 6.5);
    icon.strokes.cubicTo(13.8, 6.5, 15.0, 7.6, 15.0, 9.1);
    icon.strokes.cubicTo(15.0, 10.9, 12.2, 11.4, 12.1, 13.4);
    icon.strokes.lineTo(12.1, 14);
    Circle(icon.fills, 12.1, 17.2, 1.25);
    return icon;
}

void DrawIcon(QPainter& painter, const Icon& icon, QPointF centre, double size, QColor colour,
              double strokeWidth) {
    painter.save();
    // The order matters: move to the centre, scale by size / 24, then shift by −12, so the grid's
    // middle (12, 12) lands on the centre. At size 48 the scale is 2 and the grid's corner lands
    // 24 pixels up and left of it.
    painter.translate(centre);
    painter.scale(size / 24.0, size / 24.0);
    painter.translate(-12, -12);
    // The pen width is in grid units and scales with the icon: the default 2.0 is 4 pixels wide at
    // size 48.
    QPen pen(colour, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // No brush while stroking, so closed outlines such as circles stay hollow; fills are then
    // painted without a pen. save and restore hand the caller's painter back unchanged.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(icon.strokes);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(icon.fills);
    painter.restore();
}

} // namespace tavrel::art
