#pragma once

#include <cstdint>
#include <vector>

namespace tavrel::bench {

// A desktop-like frame in the grabbed layout (B, G, R, x): a wallpaper
// gradient, windows with title bars and anti-aliased text, a dark editor, a
// photo-like area and a task bar. Encoders behave on it roughly as on a real
// screen, which a noise or flat test image would not show.
struct ScreenFrame {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bgrx;
};

ScreenFrame MakeScreenFrame(int width = 1920, int height = 1080);

} // namespace tavrel::bench
