/*
 * Builds a repeatable desktop-like BGRX frame. MakeScreenFrame fills a wallpaper gradient, then
 * draws windows, text, a photo area and a task bar through a Canvas that clips and alpha-blends
 * into the frame's own buffer. MakeGlyphs rasterises random thick strokes on a grid of twice the
 * size and averages it down into 64 glyphs, which DrawText lays out in lines of words. All steps
 * share one seeded mt19937 in a fixed order, so a given size always yields the same pixels, and
 * reordering draws or random calls changes the image.
 */
#include "bench/imaging/screen_frame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace tavrel::bench {
namespace {

struct Rgb {
    int r, g, b;
};

class Canvas {
  public:
    explicit Canvas(ScreenFrame& frame) : f_(frame) {}

    // Pixels outside the frame are dropped silently, so callers may draw past the edges. alpha256
    // runs from 0 to 256, where 256 replaces the pixel. For example, a channel of 100 blended with
    // 200 at alpha 128 gives (100*128 + 200*128) >> 8 = 150. The fourth byte of each pixel is
    // never touched.
    void blend(int x, int y, Rgb c, int alpha256) {
        if (x < 0 || y < 0 || x >= f_.width || y >= f_.height) {
            return;
        }
        auto* p =
            &f_.bgrx[static_cast<std::size_t>(y) * f_.stride + static_cast<std::size_t>(x) * 4];
        p[0] = static_cast<std::uint8_t>((p[0] * (256 - alpha256) + c.b * alpha256) >> 8);
        p[1] = static_cast<std::uint8_t>((p[1] * (256 - alpha256) + c.g * alpha256) >> 8);
        p[2] = static_cast<std::uint8_t>((p[2] * (256 - alpha256) + c.r * alpha256) >> 8);
    }
    // An opaque blend per pixel clips each pixel on its own; a width or height of zero or less
    // draws nothing.
    void fill(int x0, int y0, int w, int h, Rgb c) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                blend(x, y, c, 256);
            }
        }
    }

  private:
    ScreenFrame& f_;
};

// Glyphs are drawn at twice the size and averaged down, which gives the five
// coverage levels of grey-scale anti-aliased text.
constexpr int kGlyphW = 7;
constexpr int kGlyphH = 11;
using Glyph = std::array<std::uint8_t, kGlyphW * kGlyphH>;

// Each glyph takes 2 to 4 strokes with a 2x2 pen: vertical, nearly flat (x advances every second
// step) or slanted. Parts past the right or bottom edge of the 14x22 grid are cut off.
std::vector<Glyph> MakeGlyphs(std::mt19937& rng) {
    std::vector<Glyph> glyphs(64);
    for (auto& glyph : glyphs) {
        std::array<std::uint8_t, kGlyphW * 2 * kGlyphH * 2> hi{};
        const int strokes = 2 + static_cast<int>(rng() % 3);
        for (int s = 0; s < strokes; ++s) {
            const int x0 = static_cast<int>(rng() % (kGlyphW * 2 - 2));
            const int y0 = 4 + static_cast<int>(rng() % (kGlyphH * 2 - 8));
            const int kind = static_cast<int>(rng() % 3);
            const int len = 6 + static_cast<int>(rng() % 10);
            for (int t = 0; t < len; ++t) {
                int x = x0, y = y0;
                if (kind == 0) {
                    y += t;
                } else if (kind == 1) {
                    x += t / 2;
                } else {
                    x += t / 3;
                    y += t;
                }
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        const int hx = x + dx, hy = y + dy;
                        if (hx < kGlyphW * 2 && hy < kGlyphH * 2) {
                            hi[static_cast<std::size_t>(hy * kGlyphW * 2 + hx)] = 1;
                        }
                    }
                }
            }
        }
        // Each output cell sums its 2x2 block and scales by 64, so two set cells give 128, a half
        // blend.
        for (int y = 0; y < kGlyphH; ++y) {
            for (int x = 0; x < kGlyphW; ++x) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        sum +=
                            hi[static_cast<std::size_t>((y * 2 + dy) * kGlyphW * 2 + x * 2 + dx)];
                    }
                }
                glyph[static_cast<std::size_t>(y * kGlyphW + x)] =
                    static_cast<std::uint8_t>(sum * 64);
            }
        }
    }
    return glyphs;
}

void DrawText(Canvas& canvas, const std::vector<Glyph>& glyphs, std::mt19937& rng, int x0, int y0,
              int w, int h, const std::vector<Rgb>& inks) {
    // Baselines are 17 px apart, starting 4 px below the area top, and a line is drawn only while
    // a glyph fits above the bottom.
    for (int line = y0 + 4; line + kGlyphH < y0 + h; line += 17) {
        // The indent is 6 px plus 0, 16 or 32. The line end is pulled in by up to w/2 px, giving
        // ragged lines.
        int x = x0 + 6 + static_cast<int>(rng() % 3) * 16;
        const int lineEnd = x0 + w - 10 - static_cast<int>(rng() % (w / 2 + 1));
        // A new word starts only while 63 px of room remain. Words have 2 to 9 letters, each 8 px
        // apart, with 5 more px between words.
        while (x + kGlyphW * 9 < lineEnd) {
            const Rgb ink = inks[rng() % inks.size()];
            const int letters = 2 + static_cast<int>(rng() % 8);
            for (int l = 0; l < letters; ++l, x += kGlyphW + 1) {
                const Glyph& g = glyphs[rng() % glyphs.size()];
                for (int gy = 0; gy < kGlyphH; ++gy) {
                    for (int gx = 0; gx < kGlyphW; ++gx) {
                        const int a = g[static_cast<std::size_t>(gy * kGlyphW + gx)];
                        // Zero-coverage cells are skipped, so the background shows through.
                        if (a != 0) {
                            canvas.blend(x + gx, line + gy, ink, a);
                        }
                    }
                }
            }
            x += 5;
        }
    }
}

// Order matters: the grey fill leaves a 1 px border once the title bar and body cover its inside.
// Title rows fade from +12 to +1 over the title colour in 24 rows.
void DrawWindow(Canvas& canvas, int x, int y, int w, int h, Rgb title, Rgb body) {
    canvas.fill(x - 1, y - 1, w + 2, h + 2, {60, 60, 60});
    for (int ty = 0; ty < 24; ++ty) {
        const int shade = 12 - ty / 2;
        canvas.fill(x, y + ty, w, 1, {title.r + shade, title.g + shade, title.b + shade});
    }
    canvas.fill(x + w - 22, y + 5, 14, 14, {200, 70, 60});
    canvas.fill(x, y + 24, w, h - 24, body);
}

} // namespace

ScreenFrame MakeScreenFrame(int width, int height) {
    ScreenFrame frame;
    frame.width = width;
    frame.height = height;
    // Rows have no padding.
    frame.stride = width * 4;
    frame.bgrx.assign(static_cast<std::size_t>(frame.stride) * height, 0);

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = &frame.bgrx[static_cast<std::size_t>(y) * frame.stride +
                                  static_cast<std::size_t>(x) * 4];
            // Blue runs 120 to 219 top to bottom, green 70 to 129 left to right, and red 40 to 79
            // along the diagonal.
            p[0] = static_cast<std::uint8_t>(120 + 100 * y / height);
            p[1] = static_cast<std::uint8_t>(70 + 60 * x / width);
            p[2] = static_cast<std::uint8_t>(40 + 40 * (x + y) / (width + height));
        }
    }

    std::mt19937 rng(20081225);
    const auto glyphs = MakeGlyphs(rng);
    Canvas canvas(frame);
    const int w = width, h = height;

    // A document window, a dark code editor, a photo viewer and a task bar.
    DrawWindow(canvas, w / 20, h / 14, w * 9 / 20, h * 3 / 5, {70, 110, 170}, {250, 250, 250});
    // Text starts 28 px below the window top, which is 4 px under the 24 px title bar.
    DrawText(canvas, glyphs, rng, w / 20, h / 14 + 28, w * 9 / 20, h * 3 / 5 - 30, {{20, 20, 20}});

    const int ex = w * 11 / 20, ey = h / 10, ew = w * 2 / 5, eh = h * 7 / 10;
    DrawWindow(canvas, ex, ey, ew, eh, {50, 50, 55}, {30, 32, 36});
    DrawText(canvas, glyphs, rng, ex, ey + 28, ew, eh - 30,
             {{220, 220, 220}, {120, 200, 120}, {230, 160, 80}, {110, 160, 240}});

    const int px = w / 8, py = h * 7 / 10 - 20, pw = w * 3 / 10, ph = h / 4;
    DrawWindow(canvas, px, py, pw, ph, {90, 90, 100}, {0, 0, 0});
    // The photo body begins below the title bar. Smooth sin/cos waves plus noise of -4 to 4 are
    // clamped to 0 to 255.
    for (int y = py + 24; y < py + ph; ++y) {
        for (int x = px; x < px + pw; ++x) {
            const double u = (x - px) / static_cast<double>(pw),
                         v = (y - py) / static_cast<double>(ph);
            const int n = static_cast<int>(rng() % 9) - 4;
            canvas.blend(
                x, y,
                {std::clamp(static_cast<int>(128 + 100 * std::sin(6 * u + 2 * v)) + n, 0, 255),
                 std::clamp(static_cast<int>(120 + 90 * std::cos(5 * v - 3 * u)) + n, 0, 255),
                 std::clamp(static_cast<int>(100 + 80 * std::sin(9 * u * v)) + n, 0, 255)},
                256);
        }
    }

    // The task bar is 40 px high, with nine 28 px icons at a 48 px pitch. A 150 px text block sits
    // at its right end.
    canvas.fill(0, h - 40, w, 40, {38, 40, 46});
    for (int i = 0; i < 9; ++i) {
        canvas.fill(12 + i * 48, h - 34, 28, 28,
                    {60 + static_cast<int>(rng() % 180), 60 + static_cast<int>(rng() % 180),
                     60 + static_cast<int>(rng() % 180)});
    }
    DrawText(canvas, glyphs, rng, w - 160, h - 36, 150, 30, {{230, 230, 230}});
    return frame;
}

} // namespace tavrel::bench
