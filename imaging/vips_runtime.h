#pragma once

namespace tavrel::imaging {

// Starts libvips once for the whole program; false when it cannot start.
// libvips cannot start again after a shutdown, so it stays up until exit.
bool StartVips();

} // namespace tavrel::imaging
