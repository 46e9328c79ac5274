#pragma once

#include <QFontMetrics>
#include <QLabel>

namespace tavrel::test {

// The rectangle a label's text takes inside the label, as the label lays it
// out: placed by its alignment, word-wrapped where the label wraps.
inline QRect TextArea(const QLabel& label) {
    const QFontMetrics metrics(label.font());
    int flags = static_cast<int>(label.alignment());
    if (label.wordWrap()) {
        flags |= Qt::TextWordWrap;
    }
    return metrics.boundingRect(label.contentsRect(), flags, label.text());
}

} // namespace tavrel::test
