/*
 * Tests frame layout. FitCaption shortens a caption with "..." until it fits its container.
 * LayoutFrame places the caption for an alignment and turns a style into coloured passes of border
 * segments. SegmentPixels turns one segment into a pixel rectangle. A fake font with fixed
 * character widths makes every width predictable, and it records each text it measures so the
 * order of attempts can be checked.
 */
#include "ui/frame_geometry.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavrel::ui {

// Defined in the ui namespace so argument-dependent lookup finds them when Google Test prints
// values in failure messages.
std::ostream& operator<<(std::ostream& out, const FrameSegment& s) {
    return out << "(" << s.from.x << "," << s.from.y << ")->(" << s.to.x << "," << s.to.y << ")";
}
std::ostream& operator<<(std::ostream& out, const PixelRun& r) {
    return out << r.width << "x" << r.height << "@" << r.x << "," << r.y;
}

namespace {

// Each char32_t is narrowed to a char, which is enough for the ASCII test texts.
std::string Narrow(const std::u32string& text) {
    return {text.begin(), text.end()};
}

// A font where "x" is 7 pixels wide, "." 1 pixel and every other character
// 5, and a line is 15 pixels high. Records every text it measures.
struct FakeFont {
    std::vector<std::string> measured;
    // The returned function captures this, so the FakeFont must outlive it.
    TextMeasure measure() {
        return [this](const std::u32string& text) {
            measured.push_back(Narrow(text));
            int width = 0;
            for (const char32_t c : text) {
                width += c == U'x' ? 7 : c == U'.' ? 1 : 5;
            }
            return TextExtent{width, 15};
        };
    }
};

struct FitCase {
    std::u32string caption;
    int containerWidth;
    std::string expected;
    std::vector<std::string> triedAfterFirst;
};

std::ostream& operator<<(std::ostream& out, const FitCase& c) {
    return out << '"' << Narrow(c.caption) << "\" in " << c.containerWidth;
}

class FitCaptionTest : public testing::TestWithParam<FitCase> {};

// The test measures the result once more to check its width, then pops that entry so the record
// holds only FitCaption's own calls, of which the first must be the whole caption. The cases agree
// with a limit of container width minus 23: at width 41, "abc..." is 18 and fits, while "abcd..."
// is 23 and does not. The first shortened try keeps the length minus 4 characters, but at least 1.
TEST_P(FitCaptionTest, ShortensUntilNarrowerThanTheContainerLessMargins) {
    FakeFont font;
    const FittedCaption fitted =
        FitCaption(GetParam().caption, GetParam().containerWidth, font.measure());
    EXPECT_EQ(Narrow(fitted.text), GetParam().expected);
    EXPECT_EQ(fitted.width, font.measure()(fitted.text).width);
    font.measured.pop_back();
    ASSERT_FALSE(font.measured.empty());
    EXPECT_EQ(font.measured.front(), Narrow(GetParam().caption));
    EXPECT_EQ(std::vector<std::string>(font.measured.begin() + 1, font.measured.end()),
              GetParam().triedAfterFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, FitCaptionTest,
    testing::Values(
        // 100 pixels wide: a text of 77 pixels stays, 78 is shortened.
        FitCase{U"xxxxxxxxxxx", 100, "xxxxxxxxxxx", {}},
        FitCase{U"xxxxxxxxxxx.", 100, "xxxxxxxx...", {"xxxxxxxx..."}},
        // One character fewer at each step, down to two and "...", then one.
        FitCase{U"abcdefgh", 30, "a...", {"abcd...", "abc...", "ab...", "a..."}},
        FitCase{U"abcdefgh", 41, "abc...", {"abcd...", "abc..."}},
        // One to five characters that do not fit: the first and "...", even
        // when that is wider still.
        FitCase{U"ab", 25, "a...", {"a..."}}, FitCase{U"x", 28, "x...", {"x..."}},
        FitCase{U"abcde", 20, "a...", {"a..."}},
        // No room at all still ends.
        FitCase{U"xxxxxxxxxx",
                0,
                "x...",
                {"xxxxxx...", "xxxxx...", "xxxx...", "xxx...", "xx...", "x..."}}));

struct PlaceCase {
    int align;
    std::u32string caption; // 8 characters of 5 pixels: 40 wide, 15 high
    int tx;
    int ty;
    int ly;
};

std::ostream& operator<<(std::ostream& out, const PlaceCase& c) {
    return out << "align " << c.align << " \"" << Narrow(c.caption) << '"';
}

class CaptionPlacementTest : public testing::TestWithParam<PlaceCase> {};

// A 100 × 50 container: last column 99, last row 49.
TEST_P(CaptionPlacementTest, PlacesTextAndItsEdgeRow) {
    FakeFont font;
    const FrameLayout layout =
        LayoutFrame(100, 50, GetParam().caption, GetParam().align, 0, font.measure());
    // The edge row is checked even without a caption, where it is 0 at the top or 48 at the
    // bottom.
    EXPECT_EQ(layout.caption.lineRow, GetParam().ly);
    if (GetParam().caption.empty()) {
        EXPECT_TRUE(font.measured.empty());
        EXPECT_TRUE(layout.caption.text.empty());
        return;
    }
    EXPECT_EQ(layout.caption.x, GetParam().tx);
    EXPECT_EQ(layout.caption.y, GetParam().ty);
    EXPECT_EQ(layout.caption.width, 40);
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, CaptionPlacementTest,
    testing::Values(PlaceCase{0, U"abcdefgh", 11, 0, 7}, PlaceCase{1, U"abcdefgh", 29, 0, 7},
                    PlaceCase{2, U"abcdefgh", 48, 0, 7}, PlaceCase{3, U"abcdefgh", 11, 34, 42},
                    PlaceCase{4, U"abcdefgh", 29, 34, 42}, PlaceCase{5, U"abcdefgh", 48, 34, 42},
                    // Beyond the range: above 5 acts as 5, below 0 as 2.
                    PlaceCase{9, U"abcdefgh", 48, 34, 42}, PlaceCase{-1, U"abcdefgh", 48, 0, 7},
                    // Without a caption nothing is measured; the edge row is
                    // the top, or the row above the last one.
                    PlaceCase{0, U"", 0, 0, 0}, PlaceCase{2, U"", 0, 0, 0},
                    PlaceCase{3, U"", 0, 0, 48}, PlaceCase{5, U"", 0, 0, 48}));

// One colour together with the segments drawn in it, in order.
struct Pass {
    BorderColour colour;
    std::vector<FrameSegment> segments;
};

struct BorderCase {
    std::string name;
    int align;
    std::u32string caption;
    int style;
    std::vector<Pass> passes;
};

std::ostream& operator<<(std::ostream& out, const BorderCase& c) {
    return out << c.name;
}

class BorderPassesTest : public testing::TestWithParam<BorderCase> {};

// A 100 × 50 container, captions 40 × 15 pixels.
TEST_P(BorderPassesTest, DrawsTheSegmentsOfEachPassInOrder) {
    FakeFont font;
    const FrameLayout layout = LayoutFrame(100, 50, GetParam().caption, GetParam().align,
                                           GetParam().style, font.measure());
    ASSERT_EQ(layout.passes.size(), GetParam().passes.size());
    for (std::size_t p = 0; p < layout.passes.size(); ++p) {
        EXPECT_EQ(layout.passes[p].colour, GetParam().passes[p].colour) << "pass " << p + 1;
        EXPECT_EQ(layout.passes[p].segments, GetParam().passes[p].segments) << "pass " << p + 1;
    }
}

using C = BorderColour;
// The right segment runs from row 49 up to -1. Since SegmentPixels covers the first point but not
// the second, it fills rows 0 to 49.
const Pass kEtchedTopHighlight{C::Highlight,
                               {{{1, 1}, {98, 1}},      // top
                                {{1, 1}, {1, 49}},      // left
                                {{0, 49}, {99, 49}},    // bottom
                                {{99, 49}, {99, -1}}}}; // right
// The same outline moved one pixel up and left of the highlight.
const Pass kEtchedTopShadow{
    C::Shadow, {{{0, 0}, {99, 0}}, {{0, 0}, {0, 48}}, {{0, 48}, {98, 48}}, {{98, 48}, {98, 0}}}};

// Style 0 or a negative style gives no passes, 1 gives one Single pass and 2 gives highlight then
// shadow. With a left caption, the text covers columns 11 to 50, so the top edge stops at 8 and
// resumes at 54.
INSTANTIATE_TEST_SUITE_P(
    Styles, BorderPassesTest,
    testing::Values(
        BorderCase{"none", 0, U"abcdefgh", 0, {}}, BorderCase{"negative", 0, U"", -3, {}},
        BorderCase{"etched_top", 0, U"", 2, {kEtchedTopHighlight, kEtchedTopShadow}},
        // Further counts repeat the shadow pass.
        BorderCase{"style_3", 1, U"", 3, {kEtchedTopHighlight, kEtchedTopShadow, kEtchedTopShadow}},
        // The caption interrupts its edge 3 pixels before and after the text.
        BorderCase{"single_top_left_caption",
                   0,
                   U"abcdefgh",
                   1,
                   {{C::Single,
                     {{{8, 7}, {0, 7}},
                      {{99, 7}, {54, 7}},
                      {{0, 7}, {0, 49}},
                      {{0, 49}, {99, 49}},
                      {{99, 49}, {99, 7}}}}}},
        BorderCase{"etched_top_centre_caption",
                   1,
                   U"abcdefgh",
                   2,
                   {{C::Highlight,
                     {{{26, 8}, {1, 8}},
                      {{98, 8}, {72, 8}},
                      {{1, 8}, {1, 49}},
                      {{0, 49}, {99, 49}},
                      {{99, 49}, {99, 6}}}},
                    {C::Shadow,
                     {{{26, 7}, {0, 7}},
                      {{98, 7}, {72, 7}},
                      {{0, 7}, {0, 48}},
                      {{0, 48}, {98, 48}},
                      {{98, 48}, {98, 7}}}}}},
        BorderCase{
            "single_bottom_empty",
            3,
            U"",
            1,
            {{C::Single,
              {{{0, 48}, {99, 48}}, {{0, 0}, {0, 48}}, {{99, 0}, {99, 49}}, {{0, 0}, {99, 0}}}}}},
        BorderCase{"etched_bottom_right_caption",
                   5,
                   U"abcdefgh",
                   2,
                   {{C::Highlight,
                     {{{0, 43}, {45, 43}},
                      {{98, 43}, {91, 43}},
                      {{1, 1}, {1, 43}},
                      {{99, 0}, {99, 44}},
                      {{1, 1}, {99, 1}}}},
                    {C::Shadow,
                     {{{0, 42}, {45, 42}},
                      {{98, 42}, {91, 42}},
                      {{0, 0}, {0, 42}},
                      {{98, 0}, {98, 43}},
                      {{0, 0}, {98, 0}}}}}}),
    [](const testing::TestParamInfo<BorderCase>& c) { return c.param.name; });

struct RunCase {
    FrameSegment segment;
    std::optional<PixelRun> run;
};

std::ostream& operator<<(std::ostream& out, const RunCase& c) {
    return out << c.segment;
}

class SegmentPixelsTest : public testing::TestWithParam<RunCase> {};

// A horizontal or vertical segment covers its first point and every pixel up to, but not
// including, the second, in either direction.
TEST_P(SegmentPixelsTest, CoversTheFirstPointAndStopsBeforeTheSecond) {
    EXPECT_EQ(SegmentPixels(GetParam().segment), GetParam().run);
}

// For {7, 3} to {2, 3}, x 7 is covered and x 2 is not, giving columns 3 to 7. A segment of zero
// length, or a diagonal one, gives no run.
INSTANTIATE_TEST_SUITE_P(Segments, SegmentPixelsTest,
                         testing::Values(RunCase{{{2, 1}, {7, 1}}, PixelRun{2, 1, 5, 1}},
                                         RunCase{{{7, 3}, {2, 3}}, PixelRun{3, 3, 5, 1}},
                                         RunCase{{{1, 5}, {1, 8}}, PixelRun{1, 5, 1, 3}},
                                         RunCase{{{3, 8}, {3, 5}}, PixelRun{3, 6, 1, 3}},
                                         RunCase{{{99, 49}, {99, -1}}, PixelRun{99, 0, 1, 50}},
                                         RunCase{{{4, 4}, {4, 4}}, std::nullopt},
                                         RunCase{{{0, 0}, {3, 3}}, std::nullopt}));

} // namespace
} // namespace tavrel::ui
