#pragma once

#include "platform/geometry.h"
#include "platform/pixels.h"
#include "platform/pointer_image.h"

namespace tavrel::capture {

// Draws the pointer into a picture read from `area` (root coordinates), its
// hot spot at the pointer's place, blended by its alpha and cut at the
// picture's edges. Only 32-bit pictures take it: a 256-colour picture has no
// colours to blend into, and stays as it is.
void DrawPointer(platform::GrabbedPixels& pixels, platform::Rect area,
                 const platform::PointerImage& pointer);

} // namespace tavrel::capture
