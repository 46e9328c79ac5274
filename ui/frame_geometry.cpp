/*
 * Lays out a framed container as integer geometry: LayoutFrame fits the caption with FitCaption,
 * places it by alignment and asks Segments for each border pass's segments, and SegmentPixels
 * turns one segment into the pixels the line primitive covers. An etched border draws the outline
 * twice with different Insets, highlight then shadow.
 */
#include "ui/frame_geometry.h"

#include <cstdlib>

namespace tavrel::ui {

namespace {

constexpr int kCaptionMargin = 11;
// The gap the caption cuts into its edge, on each side of the text.
constexpr int kCaptionGap = 3;
const std::u32string kEllipsis = U"...";

struct Insets {
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
};

bool CaptionOnTop(int align) {
    return align <= 2;
}

// With lastColumn 199 and a 60-pixel text, left gives 11, centre 69 and right 128; every align
// outside 0, 1, 3 and 4 takes the right case.
int CaptionLeft(int align, int lastColumn, int textWidth) {
    switch (align) {
    case 0:
    case 3:
        return kCaptionMargin;
    case 1:
    case 4:
        return (lastColumn - textWidth) / 2;
    default:
        return lastColumn - textWidth - kCaptionMargin;
    }
}

// W and H are the last column and row of the container.
std::vector<FrameSegment> Segments(const CaptionPlacement& caption, bool onTop, int W, int H,
                                   const Insets& i) {
    const int ly = caption.lineRow;
    const bool hasCaption = !caption.text.empty();
    // The gap reaches kCaptionGap pixels beyond the text on each side: a caption at x 20 that is
    // 50 wide leaves 17 to 73 undrawn on its edge.
    const int gapStart = caption.x - kCaptionGap;
    const int gapEnd = caption.x + caption.width + kCaptionGap;
    std::vector<FrameSegment> segments;
    // Four segments without a caption and five with one, since the caption's edge is split in two
    // around the gap.
    if (onTop) {
        if (!hasCaption) {
            segments.push_back({{i.a, i.b}, {W - i.a, i.b}});
        } else {
            segments.push_back({{gapStart, ly + i.b}, {i.a, ly + i.b}});
            segments.push_back({{W - i.a - i.d, ly + i.b}, {gapEnd, ly + i.b}});
        }
        segments.push_back({{i.a, ly + i.b}, {i.a, H - i.c}});
        segments.push_back({{0, H - i.c}, {W - i.d, H - i.c}});
        segments.push_back({{W - i.d, H - i.c}, {W - i.d, ly - i.b}});
    } else {
        if (!hasCaption) {
            segments.push_back({{0, ly + i.b}, {W - i.d, ly + i.b}});
        } else {
            segments.push_back({{0, ly + i.b}, {gapStart, ly + i.b}});
            segments.push_back({{W - i.a - i.d, ly + i.b}, {gapEnd, ly + i.b}});
        }
        segments.push_back({{i.a, i.b}, {i.a, ly + i.b}});
        segments.push_back({{W - i.d, 0}, {W - i.d, ly + i.b + 1}});
        segments.push_back({{i.a, i.b}, {W - i.d, i.b}});
    }
    return segments;
}

} // namespace

// None for a zero-length or diagonal segment. From x 10 to x 3 on one row starts at 4 and is 7
// wide, covering 4 to 10; from 3 to 10 covers 3 to 9.
std::optional<PixelRun> SegmentPixels(const FrameSegment& s) {
    if (s.from == s.to || (s.from.x != s.to.x && s.from.y != s.to.y)) {
        return std::nullopt;
    }
    if (s.from.y == s.to.y) {
        // Leftwards the run ends one pixel right of the second point.
        const int first = s.from.x < s.to.x ? s.from.x : s.to.x + 1;
        return PixelRun{first, s.from.y, std::abs(s.to.x - s.from.x), 1};
    }
    const int first = s.from.y < s.to.y ? s.from.y : s.to.y + 1;
    return PixelRun{s.from.x, first, 1, std::abs(s.to.y - s.from.y)};
}

FittedCaption FitCaption(const std::u32string& caption, int containerWidth,
                         const TextMeasure& measure) {
    FittedCaption fitted{caption, measure(caption).width};
    const int room = containerWidth - 2 * kCaptionMargin;
    // Each pass measures the shortened text again. Once the text ends in "...", keeping size minus
    // 4 drops it and one more character; an untouched 8-character caption keeps 4 on the first
    // pass.
    while (fitted.width >= room) {
        // Below 6 characters, such as "ab...", one last cut leaves one character plus "..." and
        // the loop stops even if that still does not fit.
        const bool last = fitted.text.size() < 6;
        const std::size_t keep = last ? 1 : fitted.text.size() - 4;
        fitted.text = fitted.text.substr(0, keep) + kEllipsis;
        fitted.width = measure(fitted.text).width;
        if (last) {
            break;
        }
    }
    return fitted;
}

FrameLayout LayoutFrame(int width, int height, const std::u32string& caption, int align,
                        int borderStyle, const TextMeasure& measure) {
    const int W = width - 1;
    const int H = height - 1;
    const bool onTop = CaptionOnTop(align);
    FrameLayout layout;
    CaptionPlacement& placed = layout.caption;
    if (caption.empty()) {
        placed.lineRow = onTop ? 0 : H - 1;
    } else {
        const int textHeight = measure(caption).height;
        FittedCaption fitted = FitCaption(caption, width, measure);
        placed.text = std::move(fitted.text);
        placed.width = fitted.width;
        placed.y = onTop ? 0 : H - textHeight;
        // The edge runs through the middle of the text: a height of 13 puts it at row 6 on top, or
        // with H 99 the text at row 86 and the edge at 93.
        placed.lineRow = onTop ? textHeight / 2 : H - textHeight / 2;
        placed.x = CaptionLeft(align, W, placed.width);
    }
    // A borderStyle of 0 or less adds no pass, 1 adds one Single pass without insets, and 2 or
    // more adds a Highlight pass followed by Shadow passes.
    for (int pass = 1; pass <= borderStyle; ++pass) {
        BorderPass border;
        Insets insets;
        if (borderStyle == 1) {
            border.colour = BorderColour::Single;
        } else if (pass == 1) {
            border.colour = BorderColour::Highlight;
            insets = {1, 1, 0, 0};
        } else {
            border.colour = BorderColour::Shadow;
            insets = {0, 0, 1, 1};
        }
        border.segments = Segments(placed, onTop, W, H, insets);
        layout.passes.push_back(std::move(border));
    }
    return layout;
}

} // namespace tavrel::ui
