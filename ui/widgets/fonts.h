#pragma once

#include <QFont>
#include <QFontDatabase>

namespace tavrel::ui {

// The window's font: Calibri where it is installed, otherwise the
// metric-compatible Carlito, so that texts fit the design's sizes. The family
// is chosen once: asking the toolkit for a family that is not installed first
// makes every font lookup search for substitutes.
inline QFont DesignFont(double pointSize, bool bold = false) {
    static const QString family = QFontDatabase::hasFamily(QStringLiteral("Calibri"))
                                      ? QStringLiteral("Calibri")
                                      : QStringLiteral("Carlito");
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace tavrel::ui
