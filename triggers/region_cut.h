#pragma once

#include "capture/captured_picture.h"
#include "platform/geometry.h"

namespace tavrel::triggers {

// The rectangle a drag from (anchorX, anchorY) to (x, y) selects on a picture
// of width × height pixels: from the smaller coordinate up to, not including,
// the larger one, so a drag from x 10 to x 20 covers the 10 columns 10 to 19.
// Both points are first kept on the picture: a drag that leaves it ends at
// its edge.
platform::Rect DraggedRectangle(double anchorX, double anchorY, double x, double y, int width,
                                int height);

// A picture of its own holding one rectangle of `picture` (and its palette).
// Only the part on the picture is copied; an empty picture (0 × 0) when
// nothing of it is, or when memory runs out.
capture::CapturedPicturePtr CutPicture(const capture::CapturedPicture& picture,
                                       platform::Rect rect);

} // namespace tavrel::triggers
