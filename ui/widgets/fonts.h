#pragma once

#include <QFont>

namespace tavrel::ui {

// The window's font: Calibri where it is installed, otherwise the
// metric-compatible Carlito, so that texts fit the design's sizes.
inline QFont DesignFont(double pointSize, bool bold = false) {
    QFont font;
    font.setFamilies({QStringLiteral("Calibri"), QStringLiteral("Carlito")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace tavrel::ui
