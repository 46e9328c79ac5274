#pragma once

#include <QImage>

namespace tavrel::triggers {

// The picker's target, 32 × 32 with a transparent background: two concentric
// black circles, a small red centre dot ringed in black, and four short red
// ticks at the top, bottom, left and right. Its centre is pixel (16, 16).
QImage TargetIcon();

} // namespace tavrel::triggers
