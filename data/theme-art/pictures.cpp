/*
 * Draws each picture of a theme from a Palette into a transparent premultiplied ARGB image of the
 * size pictures.h gives it. Each public function makes a Blank image, turns on Smooth rendering
 * and paints from back to front. The three sidebar-style buttons share DrawSidebarButton. The card
 * and the action button first paint a blurred DrawShadow, so the shape drawn next covers its inner
 * part. The hover flag changes only colours, strengths and extra marks, not the layout, so a plain
 * picture and its hover picture line up when one replaces the other.
 */
#include "pictures.h"

#include "icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <vector>

namespace tavrel::art {

namespace {

// Where the option pages' panel lies on the background, and the sidebar's
// width: the page buttons are 111 pixels wide.
constexpr QRectF kCard(126.5, 10.5, 415, 328);
constexpr double kCardRadius = 12;
// The sidebar covers x 0 to 113, and its edge line takes the last of those columns.
constexpr int kSidebarWidth = 114;

// The transparent fill leaves every pixel that is not painted see-through in the finished picture.
QImage Blank(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void Smooth(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

// A box blur of an image's alpha channel, three passes each way: close to a
// Gaussian, enough for soft shadows.
QImage Blurred(const QImage& source, int radius) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    // One scratch line, long enough for either direction, is reused for every row, every column
    // and every channel.
    std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        const int count = horizontal ? h : w;
        const int length = horizontal ? w : h;
        for (int n = 0; n < count; ++n) {
            // at returns a reference into the image, so the same loop reads and writes a row when
            // horizontal and a column otherwise.
            auto at = [&](int i) -> QRgb& {
                const int x = horizontal ? i : n;
                const int y = horizontal ? n : i;
                return reinterpret_cast<QRgb*>(image.scanLine(y))[x];
            };
            // Each of the four 8-bit channels is blurred in turn, with shifts 0, 8, 16 and 24;
            // averaging premultiplied values alike keeps every colour at or below its alpha.
            for (int c = 0; c < 4; ++c) {
                const int shift = c * 8;
                for (int i = 0; i < length; ++i) {
                    // The channel is copied out first because the write loop overwrites pixels
                    // that the window still needs.
                    line[static_cast<std::size_t>(i)] = static_cast<int>((at(i) >> shift) & 0xFF);
                }
                int sum = 0;
                // Primes the window for i = 0: indices below 0 clamp to the first entry, so the
                // edge value counts radius + 1 times.
                for (int i = -radius; i <= radius; ++i) {
                    sum += line[static_cast<std::size_t>(std::clamp(i, 0, length - 1))];
                }
                for (int i = 0; i < length; ++i) {
                    // The running sum always spans 2 × radius + 1 entries, so radius 6 divides by
                    // 13, and each step costs one add and one subtract whatever the radius.
                    const auto value = static_cast<QRgb>(sum / (2 * radius + 1));
                    at(i) = (at(i) & ~(0xFFU << shift)) | (value << shift);
                    // Slides the window: the entry at i + radius + 1 enters and the one at i −
                    // radius leaves, both clamped so that edge values repeat past the ends.
                    sum += line[static_cast<std::size_t>(std::min(i + radius + 1, length - 1))];
                    sum -= line[static_cast<std::size_t>(std::max(i - radius, 0))];
                }
            }
        }
    };
    // With radius 6, each pass spreads a pixel 6 pixels either way, so three rounds reach up to 18
    // pixels from the shape.
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    return image;
}

// A soft shadow of a rounded rectangle, drawn under it.
void DrawShadow(QPainter& painter, QSize canvas, const QRectF& rect, double radius, QColor colour,
                QPointF offset, int blur) {
    // The shape goes on its own layer so the blur leaves untouched what the painter already holds;
    // canvas must equal the painter's target for drawing the layer at 0, 0 to line up.
    QImage shape = Blank(canvas);
    {
        QPainter p(&shape);
        Smooth(p);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(rect.translated(offset), radius, radius);
    }
    painter.drawImage(0, 0, Blurred(shape, blur));
}

// The gradient runs over the rect's own height, so it suits filling only that rect.
QLinearGradient Vertical(const QRectF& rect, QColor top, QColor bottom) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// Pages 0 to 2 have their own icons; 3 and any other value get the gear.
Icon PageIcon(int page) {
    switch (page) {
    case 0:
        return SlidersIcon();
    case 1:
        return CameraIcon();
    case 2:
        return ResizeIcon();
    default:
        return GearIcon();
    }
}

// A sidebar button: an icon on the sidebar; under the pointer a lit tile
// with an accent mark on its left edge.
void DrawSidebarButton(QPainter& p, const Palette& palette, QRectF tile, const Icon& icon,
                       QPointF centre, double iconSize, bool hover) {
    // Under the pointer: the tile, then a glow of accentHover at alpha 70 that fades to
    // transparent at 0.9 × iconSize, both below the icon drawn last.
    if (hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.sideHoverFill);
        p.drawRoundedRect(tile, 9, 9);
        QColor glow = palette.accentHover;
        glow.setAlpha(70);
        QRadialGradient halo(centre, iconSize * 0.9);
        halo.setColorAt(0, glow);
        halo.setColorAt(1, Qt::transparent);
        p.setBrush(halo);
        p.drawEllipse(centre, iconSize * 0.9, iconSize * 0.9);
    }
    DrawIcon(p, icon, centre, iconSize, hover ? palette.sideIconHover : palette.sideIcon,
             hover ? 2.1 : 1.9);
}

} // namespace

// Layers from the back: content fill, corner glow, sidebar over both, edge line, card shadow,
// card.
QImage Background(const Palette& palette) {
    QImage image = Blank(kBackgroundSize);
    QPainter p(&image);
    Smooth(p);
    const QRectF all(QPointF(0, 0), QSizeF(kBackgroundSize));
    p.fillRect(all, palette.content);

    // Centred on the top-right corner with radius 420, the glow reaches x 130 along the top edge.
    QRadialGradient glow(QPointF(all.width(), 0), 420);
    glow.setColorAt(0, palette.contentGlow);
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(all, glow);

    const QRectF sidebar(0, 0, kSidebarWidth, all.height());
    p.fillRect(sidebar, Vertical(sidebar, palette.sidebarTop, palette.sidebarBottom));
    // A one-pixel line at x 113, the sidebar's last column.
    p.fillRect(QRectF(kSidebarWidth - 1, 0, 1, all.height()), palette.sidebarEdge);

    // The shadow sits 3 pixels below the card with blur 6, and is painted before the card so that
    // the card hides its centre.
    DrawShadow(p, kBackgroundSize, kCard, kCardRadius, palette.shadow, QPointF(0, 3), 6);
    // kCard's half-pixel coordinates put the 1-pixel antialiased border on pixel centres, so it
    // fills exactly one pixel row or column.
    p.setPen(QPen(palette.cardBorder, 1));
    p.setBrush(palette.card);
    p.drawRoundedRect(kCard, kCardRadius, kCardRadius);
    return image;
}

QImage Separator(const Palette& palette) {
    QImage image = Blank(kLineSize);
    QPainter p(&image);
    Smooth(p);
    // Runs horizontally across the whole 369-pixel width.
    QLinearGradient fade(0, 0, kLineSize.width(), 0);
    fade.setColorAt(0, palette.accent);
    QColor middle = palette.accent;
    middle.setAlpha(90);
    // Opaque accent at the left, accent at alpha 90 by 35%, then towards cardBorder at alpha 0,
    // which is fully transparent at the right end.
    fade.setColorAt(0.35, middle);
    QColor end = palette.cardBorder;
    end.setAlpha(0);
    fade.setColorAt(1, end);
    p.setPen(Qt::NoPen);
    p.setBrush(fade);
    // A bar 2 pixels high from y 0.5 to 2.5 inside the 3-pixel-high image.
    p.drawRoundedRect(QRectF(0, 0.5, kLineSize.width(), 2), 1, 1);
    return image;
}

QImage PageButton(const Palette& palette, int page, bool hover) {
    QImage image = Blank(kPageButtonSize);
    QPainter p(&image);
    Smooth(p);
    // The caption lies over the lower part, from 56 pixels down.
    const QRectF tile(7, 4, kPageButtonSize.width() - 14, kPageButtonSize.height() - 8);
    // x 55.5 is half of 111; with size 28 the icon ends near y 45, above the caption that starts
    // at 56.
    DrawSidebarButton(p, palette, tile, PageIcon(page), QPointF(55.5, 31), 28, hover);
    if (hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.accentHover);
        // The mark is 3 pixels wide, from x 2 to 5 and y 22 to 69, just left of the tile that
        // starts at x 7.
        p.drawRoundedRect(QRectF(2, 22, 3, 47), 1.5, 1.5);
    }
    return image;
}

QImage ActionButton(const Palette& palette, bool hover) {
    QImage image = Blank(kActionSize);
    QPainter p(&image);
    Smooth(p);
    // The pill is 90 × 31 at (3, 2.5); the 4.5 pixels below and 4 to the right leave room for the
    // shadow that falls downwards.
    const QRectF pill(3, 2.5, kActionSize.width() - 7, kActionSize.height() - 7);
    QColor shadow = hover ? palette.accentHover : palette.accent;
    shadow.setAlpha(hover ? 150 : 70);
    // Under the pointer the shadow is stronger and tighter (alpha 150, offset 1, blur 3);
    // otherwise it is alpha 70, offset 1.5 and blur 2.
    DrawShadow(p, kActionSize, pill, 9, shadow, QPointF(0, hover ? 1 : 1.5), hover ? 3 : 2);
    const QColor top = hover ? palette.accentHoverLight : palette.accentLight;
    const QColor bottom = hover ? palette.accentHover : palette.accent;
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(pill, top, bottom));
    p.drawRoundedRect(pill, 9, 9);
    // A thin light edge gives the pill its volume; under the pointer it
    // becomes a ring.
    QColor edge(255, 255, 255, hover ? 150 : 55);
    p.setPen(QPen(edge, hover ? 1.4 : 1));
    p.setBrush(Qt::NoBrush);
    // An inset of 0.7 with radius 9 − 0.7 = 8.3 keeps the ring parallel to the pill's outline.
    p.drawRoundedRect(pill.adjusted(0.7, 0.7, -0.7, -0.7), 8.3, 8.3);
    return image;
}

QImage SmallButton(const Palette& palette, bool hover) {
    QImage image = Blank(kSmallSize);
    QPainter p(&image);
    Smooth(p);
    // An 18 × 19 box with a 1-pixel margin, so the antialiased edges stay inside the 20 × 21
    // image.
    const QRectF box(1, 1, kSmallSize.width() - 2, kSmallSize.height() - 2);
    const QColor top = hover ? palette.accentHoverLight : palette.accentLight;
    const QColor bottom = hover ? palette.accentHover : palette.accent;
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(box, top, bottom));
    p.drawRoundedRect(box, 5, 5);
    if (hover) {
        p.setPen(QPen(QColor(255, 255, 255, 110), 1));
        p.setBrush(Qt::NoBrush);
        // A half-pixel inset with radius 5 − 0.5 keeps the ring parallel to the box.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
    }
    return image;
}

QImage TrayButton(const Palette& palette, bool hover) {
    QImage image = Blank(kTraySize);
    QPainter p(&image);
    Smooth(p);
    // The tile is 43 × 32 at (8, 3), so the 20-pixel icon centres at (29.5, 19).
    const QRectF tile(8, 3, kTraySize.width() - 12, kTraySize.height() - 6);
    DrawSidebarButton(p, palette, tile, TrayIcon(), tile.center(), 20, hover);
    return image;
}

QImage HelpButton(const Palette& palette, bool hover) {
    QImage image = Blank(kHelpSize);
    QPainter p(&image);
    Smooth(p);
    // A 32 × 32 tile centred in the 38 × 38 image, with the icon at (19, 19).
    const QRectF tile(3, 3, kHelpSize.width() - 6, kHelpSize.height() - 6);
    DrawSidebarButton(p, palette, tile, HelpIcon(), tile.center(), 20, hover);
    return image;
}

} // namespace tavrel::art
