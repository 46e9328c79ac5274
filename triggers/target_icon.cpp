/*
 * Draws the picker's target into a 32 × 32 transparent image with antialiasing off: two black
 * rings around (16, 16), four red ticks running in from the edges, and a red dot ringed in black
 * at the centre.
 */
#include "triggers/target_icon.h"

#include <QPainter>

namespace tavrel::triggers {

QImage TargetIcon() {
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    // Hard edges in a few plain colours, as an icon of 16 colours has them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPoint centre(16, 16);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(centre, 13, 13);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawEllipse(centre, 8, 8);

    // Flat caps end each 2-pixel tick exactly at its end points, so it runs 6 pixels in from an
    // edge, across the outer ring.
    painter.setPen(QPen(Qt::red, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(16, 0, 16, 6);
    painter.drawLine(16, 26, 16, 32);
    painter.drawLine(0, 16, 6, 16);
    painter.drawLine(26, 16, 32, 16);

    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::red);
    painter.drawEllipse(centre, 2, 2);
    return icon;
}

} // namespace tavrel::triggers
