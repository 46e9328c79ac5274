#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Where the frame painter draws its border lines and its caption on a
// container of a given size. Plain integer geometry, so that it can be
// checked without a display; the painter only turns it into pixels.
namespace tavrel::ui {

struct FramePoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const FramePoint&, const FramePoint&) = default;
};

// A one-pixel line drawn from its first point towards its second.
struct FrameSegment {
    FramePoint from;
    FramePoint to;
    friend bool operator==(const FrameSegment&, const FrameSegment&) = default;
};

// The pixels of an axis-parallel segment: the line primitive covers its
// first point and stops one pixel short of its second, so a segment whose
// points coincide covers nothing.
struct PixelRun {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRun&, const PixelRun&) = default;
};
std::optional<PixelRun> SegmentPixels(const FrameSegment& segment);

// Which colour a border pass takes: the single line, or the highlight and
// shadow passes of the etched border.
enum class BorderColour { Single, Highlight, Shadow };

struct BorderPass {
    BorderColour colour = BorderColour::Single;
    std::vector<FrameSegment> segments; // in drawing order
};

struct TextExtent {
    int width = 0;
    int height = 0;
};
// Measures a text in the container's font, in whole pixels.
using TextMeasure = std::function<TextExtent(const std::u32string&)>;

// A caption fitted to the container's width.
struct FittedCaption {
    std::u32string text;
    int width = 0;
    friend bool operator==(const FittedCaption&, const FittedCaption&) = default;
};

// The caption must stay narrower than the container less a margin of 11
// pixels on each side. Longer captions lose characters from the end, one at a
// time, with "..." added; when only one character is left it stays with
// "...", whether that fits or not.
FittedCaption FitCaption(const std::u32string& caption, int containerWidth,
                         const TextMeasure& measure);

struct CaptionPlacement {
    std::u32string text; // empty: no caption is drawn
    int x = 0;           // the text's top-left corner
    int y = 0;
    int width = 0;
    int lineRow = 0; // the row of the border edge that runs through the caption
};

struct FrameLayout {
    CaptionPlacement caption;
    std::vector<BorderPass> passes; // in drawing order
};

// width, height: the container's client size in pixels. align: 0 top left,
// 1 top centre, 2 top right, 3 bottom left, 4 bottom centre, 5 bottom right
// (above 5 acts as 5, below 0 as 2). borderStyle: 0 or less none, 1 a single
// line, 2 etched (a highlight pass, then a shadow pass; each further count
// adds another shadow pass). The caption is measured only when it is not
// empty.
FrameLayout LayoutFrame(int width, int height, const std::u32string& caption, int align,
                        int borderStyle, const TextMeasure& measure);

} // namespace tavrel::ui
