#pragma once

namespace tavrel::ui {

// The window designs are measured in twips: 15 to a pixel at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips) {
    return twips / kTwipsPerPixel;
}

} // namespace tavrel::ui
