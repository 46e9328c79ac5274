// The frame painter on real widgets of a private display: what the screen
// shows of a container after the painter has composed it.
#include "ui/frame_geometry.h"
#include "ui/widgets/transparent_frame.h"

#include "tests/app/gui_test_support.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <optional>
#include <set>

#include <gtest/gtest.h>

namespace tavrel::test {
namespace {

using ui::cTransParentFrame;

// No two neighbouring pixels alike; blue is always 0x80, so colours with any
// other blue stand out from it.
QRgb Pattern(int x, int y, int shift) {
    // Red steps by 7 per column and green by 11 per row, each wrapping at 256, and shift offsets
    // both. For example, Pattern(2, 3, 0) is (14, 33, 0x80), and with shift 40 it becomes (54, 73,
    // 0x80), so a changed shift alters every pixel.
    return qRgb((x * 7 + shift) & 0xFF, (y * 11 + shift) & 0xFF, 0x80);
}

// Pixel (x, y) of the result is the window's pixel at origin + (x, y). A part cut out at a
// widget's position therefore matches what the window paints there.
QImage PatternImage(QSize size, QPoint origin, int shift) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, Pattern(origin.x() + x, origin.y() + y, shift));
        }
    }
    return image;
}

// A window that paints the pattern itself; the test changes `shift` behind
// the children's back to see whether they compose again.
class PatternWindow : public QWidget {
  public:
    // Read at every paint only. Changing it without an update leaves the screen as it was until
    // something repaints that area.
    int shift = 0;

  protected:
    void paintEvent(QPaintEvent* event) override {
        // Only the exposed rectangle is painted, and its top-left serves as the pattern origin, so
        // a partial repaint agrees pixel for pixel with a full one.
        const QRect area = event->rect();
        QPainter(this).drawImage(area.topLeft(), PatternImage(area.size(), area.topLeft(), shift));
    }
};

// Both colours have a blue other than 0x80, so none of their pixels can be mistaken for the
// pattern.
const QRgb kContainerFill = qRgb(0xFF, 0, 0);
const QRgb kContainerFore = qRgb(0x10, 0x20, 0xF0);
// Colour values as the program's files write them: 0x00BBGGRR.
constexpr std::int32_t kBlueValue = 0x00FF0000;
constexpr std::int32_t kGreenValue = 0x0000FF00;
const QRgb kBlue = qRgb(0, 0, 0xFF);
const QRgb kGreen = qRgb(0, 0xFF, 0);
// Stands for the desktop's button highlight colour, known only once the
// application runs.
const QRgb kSystemHighlight = qRgba(0, 0, 0, 1);

// Counts the repaints of a widget.
class PaintCounter : public QObject {
  public:
    // Counting starts as soon as the counter exists. A new container needs a new counter, since
    // the filter sits on one widget.
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        count += event->type() == QEvent::Paint ? 1 : 0;
        // Returning false lets the paint event go on to the widget, so the filter only observes.
        return false;
    }
};

class FramePainter : public ::testing::Test {
  protected:
    void SetUp() override {
        window_.setGeometry(50, 50, 300, 200);
        container_ = new QWidget(&window_);
        // The container sits at an odd offset from the window's corner, so a picture copied from
        // the wrong place under it would not match Behind().
        container_->setGeometry(37, 23, 120, 80);
        // Filled with its own colour, as a picture box is: only the painter
        // can make it show the window behind it.
        container_->setAutoFillBackground(true);
        QPalette palette = container_->palette();
        palette.setColor(QPalette::Window, kContainerFill);
        palette.setColor(QPalette::WindowText, kContainerFore);
        container_->setPalette(palette);
        QFont font = container_->font();
        font.setStyleStrategy(QFont::NoAntialias); // caption pixels in exact colours
        container_->setFont(font);
        // Created before show(), so the first paints are counted too.
        counter_ = std::make_unique<PaintCounter>(*container_);
        window_.show();
        // Shown() reads the real display, so nothing can be checked before the window is on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // What the screen shows of the container.
    QImage Shown() const {
        // The display comes as packed 3-byte R, G, B rows that are screen.width pixels wide.
        const Rgb screen = ReadScreen(gDisplay->name());
        const QPoint origin = container_->mapToGlobal(QPoint(0, 0));
        QImage image(container_->size(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // For a container at global (87, 73) on a 1024-pixel-wide screen, local pixel (0,
                // 0) starts at byte (73 * 1024 + 87) * 3.
                const std::size_t i =
                    (static_cast<std::size_t>(origin.y() + y) * screen.width + origin.x() + x) * 3;
                image.setPixel(x, y,
                               qRgb(screen.pixels[i], screen.pixels[i + 1], screen.pixels[i + 2]));
            }
        }
        return image;
    }
    // The window's pattern under the container.
    QImage Behind() const {
        // pos() is relative to the window, which is the same coordinate system PatternWindow
        // paints in, because the container is its direct child.
        return PatternImage(container_->size(), container_->pos(), window_.shift);
    }
    // What the container shows on its own: its auto-filled palette Window colour everywhere.
    QImage Filled() const {
        QImage image(container_->size(), QImage::Format_RGB32);
        image.fill(kContainerFill);
        return image;
    }
    bool ShowsSoon(const QImage& expected) {
        // The comparison is handed to WaitFor instead of being made once, because the screen may
        // lag behind the widgets.
        return WaitFor([&] { return Shown() == expected; });
    }
    // Lets a repaint of the container happen, and whatever it sets off.
    void Repaint(const QRect& area) {
        // Waits for at least one more Paint to reach the container, then 50 ms more so that any
        // repaint it sets off has landed before the caller looks.
        const int before = counter_->count;
        container_->update(area);
        ASSERT_TRUE(WaitFor([&] { return counter_->count > before; }));
        QTest::qWait(50);
    }
    // Returns only once the screen shows exactly the window's pattern, so callers start from a
    // composed container with style 0 and no border pixels.
    void AttachAndCompose(cTransParentFrame& painter) {
        painter.Attach(container_);
        painter.Refresh();
        painter.BorderStyle(0);
        ASSERT_TRUE(ShowsSoon(Behind()));
    }

    // window_ owns container_ as its child, so container_ needs no delete of its own. counter_ is
    // declared last and is destroyed before the window.
    PatternWindow window_;
    QWidget* container_ = nullptr;
    std::unique_ptr<PaintCounter> counter_;
};

TEST_F(FramePainter, ContainerShowsTheWindowBehindItInsteadOfItsOwnFill) {
    // Proves the container paints its own fill before the painter does anything, so a later match
    // with Behind() is the painter's work.
    ASSERT_TRUE(ShowsSoon(Filled()));
    cTransParentFrame painter;
    painter.Attach(container_);
    painter.Refresh();
    painter.Caption(QString());
    painter.BorderStyle(0);
    EXPECT_TRUE(ShowsSoon(Behind()));
}

TEST_F(FramePainter, ARepaintWithinTheShownAreaKeepsTheComposedPicture) {
    cTransParentFrame painter;
    AttachAndCompose(painter);
    // The picture at shift 0. After the shift becomes 40, a repaint of the same area must still
    // show this picture, because the painter keeps what it composed.
    const QImage before = Behind();
    window_.shift = 40;
    Repaint(container_->rect());
    EXPECT_EQ(Shown(), before);
    // A smaller repaint lowers the recorded edges without composing...
    Repaint(QRect(0, 0, 10, 10));
    EXPECT_EQ(Shown(), before);
    // ...so that the next whole repaint reaches beyond them and composes.
    container_->update();
    // Now the shift-40 pattern, which only a fresh composition can produce.
    EXPECT_TRUE(ShowsSoon(Behind()));
}

TEST_F(FramePainter, ComposesAgainWhenMovedShrunkOrGrown) {
    cTransParentFrame painter;
    AttachAndCompose(painter);
    // Each step changes the shift first, so a picture left over from before the step cannot match
    // Behind().
    window_.shift = 20;
    container_->move(container_->pos() + QPoint(5, 3));
    EXPECT_TRUE(ShowsSoon(Behind())) << "move";
    window_.shift = 60;
    container_->resize(100, 70);
    EXPECT_TRUE(ShowsSoon(Behind())) << "shrink";
    window_.shift = 90;
    container_->resize(130, 90);
    EXPECT_TRUE(ShowsSoon(Behind())) << "grow";
}

TEST_F(FramePainter, ComposesAgainWhenThePaletteChanges) {
    cTransParentFrame painter;
    AttachAndCompose(painter);
    window_.shift = 70;
    // A new background set through the window's palette, as a theme does,
    // reaches the container as its own palette change.
    QPalette palette = window_.palette();
    // Base, not Window, is changed, so the window's own painting is unaffected. Only the palette
    // change passed on to the child can make the container compose again.
    palette.setColor(QPalette::Base, Qt::yellow);
    window_.setPalette(palette);
    EXPECT_TRUE(ShowsSoon(Behind()));
}

TEST_F(FramePainter, TakesTheBackgroundPictureOfTheWindowPalette) {
    // The window paints nothing itself: its background is a picture brush.
    QWidget window;
    window.setGeometry(60, 300, 260, 180);
    QPalette palette = window.palette();
    // A 64 × 48 tile of the pattern, which the brush repeats across the window.
    palette.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(PatternImage({64, 48}, {}, 0))));
    window.setPalette(palette);
    auto* page = new QWidget(&window);
    page->setGeometry(70, 50, 150, 100);
    page->setAutoFillBackground(true);
    QPalette pagePalette = page->palette();
    pagePalette.setColor(QPalette::Window, kContainerFill);
    page->setPalette(pagePalette);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    cTransParentFrame painter;
    painter.Attach(page);
    painter.Refresh();
    painter.BorderStyle(0);
    // The picture repeats every 64 × 48 pixels from the window's corner.
    QImage expected(page->size(), QImage::Format_RGB32);
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            // Page pixel (x, y) is window pixel (70 + x, 50 + y), wrapped to the tile. For
            // example, (0, 0) is Pattern(6, 2, 0), since 70 % 64 = 6 and 50 % 48 = 2.
            expected.setPixel(x, y, Pattern((70 + x) % 64, (50 + y) % 48, 0));
        }
    }
    // Shown() measures container_, so pointing it at the page reuses it. The fixture's own
    // container stays under window_ and is not looked at.
    container_ = page;
    EXPECT_TRUE(ShowsSoon(expected));
}

struct BorderCase {
    std::string name;
    int style;
    int align;
    QString caption;
    // Holds the border style in effect when SetBorderColors is called. shadow and highlight are
    // raw 0x00BBGGRR values.
    std::optional<int> coloursSetWhileStyle; // none: colours left unset
    int shadow;
    int highlight;
};

// Lets gtest print a case by its name.
void PrintTo(const BorderCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameBorders : public FramePainter, public ::testing::WithParamInterface<BorderCase> {
  protected:
    // The window's pattern with the border passes drawn where the geometry
    // puts them, and the area of the caption's text.
    QImage Expected(const cTransParentFrame& painter, QRect& captionBox) const {
        const QFontMetrics metrics(container_->font());
        const ui::FrameLayout layout = ui::LayoutFrame(
            container_->width(), container_->height(), painter.Caption().toStdU32String(),
            painter.Align(), painter.BorderStyle(), [&](const std::u32string& text) {
                // The layout measures text with the container's own font, so caption positions
                // come from the same metrics the container paints with.
                const QSize size = metrics.size(0, QString::fromStdU32String(text));
                return ui::TextExtent{size.width(), size.height()};
            });
        // The application palette supplies the colours that apply when none were set on the
        // painter.
        const QPalette system = QGuiApplication::palette();
        const BorderCase& c = GetParam();
        const bool set = c.coloursSetWhileStyle.has_value();
        // A highlight counts only if colours were given while the style was 2. In
        // etched_highlight_given_too_early they were given under style 1, so the shadow is kBlue
        // but the highlight is the system Light.
        const bool highlightTaken = set && *c.coloursSetWhileStyle == 2;
        QImage image = Behind();
        for (const ui::BorderPass& pass : layout.passes) {
            QRgb colour = 0;
            switch (pass.colour) {
            case ui::BorderColour::Single:
                // A single line takes the given shadow colour if colours were set, and otherwise
                // the container's fore colour.
                colour = set ? kBlue : kContainerFore;
                break;
            case ui::BorderColour::Highlight:
                colour = highlightTaken ? kGreen : system.color(QPalette::Light).rgb();
                break;
            case ui::BorderColour::Shadow:
                colour = set ? kBlue : system.color(QPalette::Dark).rgb();
                break;
            }
            for (const ui::FrameSegment& segment : pass.segments) {
                // An empty result means the segment covers no pixels.
                if (const auto run = ui::SegmentPixels(segment)) {
                    for (int y = run->y; y < run->y + run->height; ++y) {
                        for (int x = run->x; x < run->x + run->width; ++x) {
                            // Segments reaching past the container are clipped to the image.
                            if (image.valid(x, y)) {
                                image.setPixel(x, y, colour);
                            }
                        }
                    }
                }
            }
        }
        const ui::CaptionPlacement& caption = layout.caption;
        captionBox = caption.text.empty()
                         ? QRect()
                         : QRect(caption.x, caption.y, caption.width, metrics.height());
        return image;
    }
};

TEST_P(FrameBorders, DrawsTheLinesWhereTheGeometryPutsThem) {
    const BorderCase& c = GetParam();
    cTransParentFrame painter;
    painter.Attach(container_);
    // Colours are set under an earlier style before the final one, so the test checks which
    // colours survive the style change.
    if (c.coloursSetWhileStyle) {
        painter.BorderStyle(*c.coloursSetWhileStyle);
        painter.SetBorderColors(c.shadow, c.highlight);
    }
    painter.BorderStyle(c.style);
    painter.Align(c.align);
    painter.Caption(c.caption);
    painter.Refresh();
    QRect captionBox;
    QImage expected = Expected(painter, captionBox);
    // The caption's own pixels are the text's; everything else is exact.
    const auto masked = [&](QImage image) {
        // For a null rectangle, top is 0 and bottom is -1, so this loop does not run.
        for (int y = captionBox.top(); y <= captionBox.bottom(); ++y) {
            for (int x = captionBox.left(); x <= captionBox.right(); ++x) {
                if (image.valid(x, y)) {
                    // The same pixels are zeroed in both images, because glyph shapes are not
                    // predicted here and only their box is.
                    image.setPixel(x, y, 0);
                }
            }
        }
        return image;
    };
    expected = masked(expected);
    const bool matched = WaitFor([&] { return masked(Shown()) == expected; });
    // On mismatch, the images are scanned again so that ASSERT_EQ stops at and reports the first
    // differing pixel rather than the whole picture.
    if (!matched) {
        const QImage shown = masked(Shown());
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                ASSERT_EQ(shown.pixel(x, y), expected.pixel(x, y))
                    << "first difference at " << x << "," << y;
            }
        }
    }
    if (!c.caption.isEmpty()) {
        // The text is there, in the container's fore colour.
        const QImage shown = Shown().copy(captionBox);
        bool found = false;
        for (int y = 0; y < shown.height() && !found; ++y) {
            for (int x = 0; x < shown.width() && !found; ++x) {
                // At least one pixel in the caption box must be the fore colour. Exact glyph
                // pixels are not checked.
                found = shown.pixel(x, y) == kContainerFore;
            }
        }
        EXPECT_TRUE(found);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, FrameBorders,
    testing::Values(
        BorderCase{"single_fore_colour", 1, 0, {}, std::nullopt, 0, 0},
        BorderCase{"single_shadow_colour", 1, 0, {}, 1, kBlueValue, kGreenValue},
        BorderCase{"etched_system_colours", 2, 0, {}, std::nullopt, 0, 0},
        BorderCase{"etched_own_colours", 2, 3, {}, 2, kBlueValue, kGreenValue},
        // The highlight colour given while the border was a single line is
        // not taken.
        BorderCase{"etched_highlight_given_too_early", 2, 0, {}, 1, kBlueValue, kGreenValue},
        BorderCase{"single_caption_top_right", 1, 2, QStringLiteral("Frame"), std::nullopt, 0, 0},
        BorderCase{"etched_caption_bottom_centre", 2, 4, QStringLiteral("Options"), 2, kBlueValue,
                   kGreenValue},
        BorderCase{"etched_long_caption_shortened", 2, 0,
                   QStringLiteral("A caption far too long for a container this narrow"),
                   std::nullopt, 0, 0}),
    [](const testing::TestParamInfo<BorderCase>& c) { return c.param.name; });

struct CaptionCase {
    std::string name;
    // flatWhenColoursSet is the FlatCaption state when SetTextColors runs. flatWhenDrawn is the
    // state at Refresh.
    bool flatWhenColoursSet;
    bool flatWhenDrawn;
    std::vector<QRgb> present;
    std::vector<QRgb> absent;
};

void PrintTo(const CaptionCase& c, std::ostream* out) {
    *out << c.name;
}

class CaptionColours : public FramePainter, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionColours, PrintsTheCaptionInItsColours) {
    const CaptionCase& c = GetParam();
    cTransParentFrame painter;
    painter.Attach(container_);
    painter.BorderStyle(0);
    painter.Caption(QStringLiteral("MMMM"));
    painter.FlatCaption(c.flatWhenColoursSet);
    painter.SetTextColors(kBlueValue, kGreenValue);
    painter.FlatCaption(c.flatWhenDrawn);
    painter.Refresh();
    const auto colours = [&] {
        // The set of distinct colours the container shows. Only presence is compared, not
        // position.
        const QImage shown = Shown();
        std::set<QRgb> found;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                found.insert(shown.pixel(x, y));
            }
        }
        return found;
    };
    EXPECT_TRUE(WaitFor([&] {
        const std::set<QRgb> found = colours();
        return std::all_of(c.present.begin(), c.present.end(), [&](QRgb colour) {
            if (colour == kSystemHighlight) {
                colour = QGuiApplication::palette().color(QPalette::Light).rgb();
            }
            // Every listed colour must appear at least once; a std::set holds each colour at most
            // once, so the count is 1.
            return found.count(colour) == 1;
        });
    }));
    // Absence is checked once, after the present colours have appeared, so an earlier uncomposed
    // frame cannot pass it by accident.
    const std::set<QRgb> found = colours();
    for (const QRgb colour : c.absent) {
        EXPECT_EQ(found.count(colour), 0U) << std::hex << colour;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Captions, CaptionColours,
    testing::Values(
        CaptionCase{"flat", true, true, {kBlue}, {kGreen}},
        CaptionCase{"raised", false, false, {kBlue, kGreen}, {}},
        // The highlight colour given while flat is not taken: the raised
        // copy shows the system's button highlight.
        CaptionCase{"raised_after_flat_colours", true, false, {kBlue, kSystemHighlight}, {kGreen}}),
    [](const testing::TestParamInfo<CaptionCase>& c) { return c.param.name; });

TEST_F(FramePainter, DetachStopsPainting) {
    cTransParentFrame painter;
    painter.Attach(container_);
    painter.Caption(QStringLiteral("Frame"));
    painter.Refresh();
    painter.BorderStyle(1);
    // (0, 40) is on the left edge, halfway down the 80-pixel-high container, where the style-1
    // line shows in the fore colour.
    ASSERT_TRUE(WaitFor([&] { return Shown().pixel(0, 40) == kContainerFore; }));
    painter.Detach();
    EXPECT_EQ(painter.container(), nullptr);
    // Detach also clears the caption.
    EXPECT_EQ(painter.Caption(), QString());
    painter.Refresh();
    EXPECT_TRUE(ShowsSoon(Filled()));
    // Moving no longer composes it.
    container_->move(container_->pos() + QPoint(4, 4));
    Repaint(container_->rect());
    EXPECT_EQ(Shown(), Filled());
}

TEST_F(FramePainter, AttachForgetsWhatWasSetBefore) {
    cTransParentFrame painter;
    painter.Caption(QStringLiteral("lost"));
    painter.BorderStyle(1);
    painter.FlatCaption(false);
    painter.Align(4);
    painter.Attach(container_);
    // Whatever was set before Attach is replaced: an empty caption, style 2, a flat caption and
    // alignment 0.
    EXPECT_EQ(painter.Caption(), QString());
    EXPECT_EQ(painter.BorderStyle(), 2);
    EXPECT_TRUE(painter.FlatCaption());
    EXPECT_EQ(painter.Align(), 0);
    EXPECT_EQ(painter.container(), container_);
}

TEST_F(FramePainter, SurvivesTheContainerGoingAwayAndGoingAwayItself) {
    auto painter = std::make_unique<cTransParentFrame>();
    AttachAndCompose(*painter);
    delete container_;
    // The painter notices the container's destruction by itself. The Refresh and Detach that
    // follow run with no container attached.
    EXPECT_EQ(painter->container(), nullptr);
    painter->Refresh();
    painter->Detach();

    container_ = new QWidget(&window_);
    container_->setGeometry(10, 10, 60, 40);
    // Needed because the window is already shown, and a child added afterwards stays hidden until
    // shown.
    container_->show();
    // The old counter watched the deleted widget, and Repaint counts on this one.
    counter_ = std::make_unique<PaintCounter>(*container_);
    AttachAndCompose(*painter);
    // Destroyed while watching: the container repaints by itself again.
    painter.reset();
    // This container has no auto-filled background, so once the painter is gone it shows the
    // window through ordinary painting, and the repaint must complete normally.
    Repaint(container_->rect());
    EXPECT_TRUE(ShowsSoon(Behind()));
}

} // namespace
} // namespace tavrel::test
