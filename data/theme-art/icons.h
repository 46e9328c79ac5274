#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

namespace tavrel::art {

// A line icon on a 24 × 24 grid: strokes drawn with a round 2-unit pen, and
// filled parts (dots).
struct Icon {
    QPainterPath strokes;
    QPainterPath fills;
};

Icon SlidersIcon(); // general options
Icon CameraIcon();  // capture options
Icon ResizeIcon();  // resizing
Icon GearIcon();    // program options
Icon TrayIcon();    // hide into the notification area
Icon HelpIcon();    // help

// Draws the icon centred on a point, size pixels across.
void DrawIcon(QPainter& painter, const Icon& icon, QPointF centre, double size, QColor colour,
              double strokeWidth = 2.0);

} // namespace tavrel::art
