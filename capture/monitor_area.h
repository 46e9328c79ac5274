#pragma once

#include "platform/geometry.h"
#include "platform/pixels.h"

#include <optional>
#include <vector>

namespace tavrel::capture {

// The rectangle a standard capture takes, in layout coordinates. monitors
// lists the primary one first; pointer is none where the display cannot tell
// where it is; choice is a MonitorChoice, and a value the program does not
// know counts as the primary monitor. Empty without monitors.
platform::Rect StandardCaptureArea(const std::vector<platform::Rect>& monitors,
                                   std::optional<platform::Point> pointer, int choice);

// The smallest rectangle that holds every monitor.
platform::Rect BoundingBox(const std::vector<platform::Rect>& monitors);

// Makes black every pixel of a picture read from `area` that lies on no
// monitor: the screen may hold pixels there that no monitor shows.
void BlackenOffMonitors(platform::GrabbedPixels& pixels, platform::Rect area,
                        const std::vector<platform::Rect>& monitors);

} // namespace tavrel::capture
