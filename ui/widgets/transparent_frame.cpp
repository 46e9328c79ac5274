/*
 * Gives a container a retained picture: the parent's background and the siblings below the
 * container are rendered into a pixmap, the border and caption are drawn over it, and each paint
 * of the container copies that pixmap in. A ContainerHook, made by the first Refresh after Attach,
 * routes the container's events into ContainerWndProc and screen changes into Refresh; dropping
 * the hook ends both. While composing_ is set, Refresh returns at once, so the parent's rendering
 * cannot start a second compose inside the first.
 */
#include "ui/widgets/transparent_frame.h"

#include "ui/frame_geometry.h"
#include "ui/widgets/colour_value.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace tavrel::ui {

namespace {

constexpr std::int32_t kNotSet = -1;
// System colours 20, 16 and 18 in the 0x80000000 + n form, which ColourFromValue turns into the
// palette's Light, Dark and ButtonText roles.
constexpr std::int32_t kButtonHighlight = static_cast<std::int32_t>(0x80000014U);
constexpr std::int32_t kButtonShadow = static_cast<std::int32_t>(0x80000010U);
constexpr std::int32_t kButtonText = static_cast<std::int32_t>(0x80000012U);

// The fallback is a colour value too, so -1 with kButtonShadow gives the palette's Dark colour.
QColor ColourOr(std::int32_t value, std::int32_t fallback) {
    return ColourFromValue(value == kNotSet ? fallback : value);
}

// For defaults taken from the container's palette, which are already colours.
QColor ColourOr(std::int32_t value, const QColor& fallback) {
    return value == kNotSet ? fallback : ColourFromValue(value);
}

} // namespace

// Holds what exists only while the container is watched: the event filter,
// the connections to the screens, and the retained picture the container
// repaints from.
class cTransParentFrame::ContainerHook : public QObject {
  public:
    ContainerHook(cTransParentFrame& frame, QWidget& container)
        : frame_(frame), container_(&container) {
        container.installEventFilter(this);
        // Destroying the container ends the hook; the painter stays attached
        // to nothing.
        connect(&container, &QObject::destroyed, this, [this] { frame_.hook_.reset(); });
        // Screens present now have their geometry watched; a screen added later brings a Refresh
        // through screenAdded instead.
        const auto displayChanged = [this] { frame_.Refresh(); };
        for (QScreen* screen : QGuiApplication::screens()) {
            connect(screen, &QScreen::geometryChanged, this, displayChanged);
        }
        auto* application = qGuiApp;
        connect(application, &QGuiApplication::screenAdded, this, displayChanged);
        connect(application, &QGuiApplication::screenRemoved, this, displayChanged);
        connect(application, &QGuiApplication::primaryScreenChanged, this, displayChanged);
    }
    ~ContainerHook() override {
        // container_ is null once the container was destroyed, and then there is no filter left to
        // remove.
        if (container_) {
            container_->removeEventFilter(this);
        }
    }
    ContainerHook(const ContainerHook&) = delete;
    ContainerHook& operator=(const ContainerHook&) = delete;

    // Refreshes once the paint in progress is over: composing renders the
    // parent, which does not belong inside the container's paint.
    void RefreshAfterPaint() {
        // Several paints before the queued refresh runs still queue only one.
        if (refreshQueued_) {
            return;
        }
        refreshQueued_ = true;
        // With the hook as context, the queued call is dropped if the hook is destroyed first.
        QTimer::singleShot(0, this, [this] {
            refreshQueued_ = false;
            frame_.Refresh();
        });
    }

    QPixmap retained;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == container_ && container_) {
            frame_.ContainerWndProc(*container_, *event);
        }
        // Returning false lets the container handle each event too, so on a paint its own drawing
        // lands over the retained picture.
        return false;
    }

  private:
    cTransParentFrame& frame_;
    QPointer<QWidget> container_;
    bool refreshQueued_ = false;
};

cTransParentFrame::cTransParentFrame() = default;

// The hook holds a reference to this painter, so it must go first.
cTransParentFrame::~cTransParentFrame() {
    Unhook();
}

void cTransParentFrame::Attach(QWidget* container) {
    Unhook();
    container_ = container;
    align_ = 0;
    borderHighlight_ = kNotSet;
    borderShadow_ = kNotSet;
    textHighlight_ = kNotSet;
    textColor_ = kNotSet;
    borderStyle_ = 2;
    raisedCaption_ = false;
    // With zero painted edges, the first paint always reaches beyond them and queues a compose.
    paintedWidth_ = 0;
    paintedHeight_ = 0;
}

void cTransParentFrame::Detach() {
    Unhook();
}

void cTransParentFrame::SetBorderColors(std::int32_t shadow, std::int32_t highlight) {
    borderShadow_ = shadow;
    // The border style must be set before the colours, since the highlight is kept only while it
    // is 2.
    if (borderStyle_ == 2) {
        borderHighlight_ = highlight;
    }
}

void cTransParentFrame::SetTextColors(std::int32_t shadow, std::int32_t highlight) {
    textColor_ = shadow;
    if (!FlatCaption()) {
        textHighlight_ = highlight;
    }
}

void cTransParentFrame::Unhook() {
    const bool wasHooked = hook_ != nullptr;
    hook_.reset();
    // Without the hook nothing paints the retained picture any more: let the
    // container show what it paints itself.
    if (wasHooked && container_) {
        container_->update();
    }
    container_ = nullptr;
    caption_.clear();
}

void cTransParentFrame::Refresh() {
    QWidget* container = container_.data();
    if (!container || composing_) {
        return;
    }
    // First call: hook and repaint only. That paint finds no retained picture, reaches past 0×0,
    // and its queued refresh composes.
    if (!hook_) {
        hook_ = std::make_unique<ContainerHook>(*this, *container);
        container->update(container->rect());
        return;
    }
    Compose(*container);
}

void cTransParentFrame::ContainerWndProc(QWidget& container, QEvent& event) {
    switch (event.type()) {
    case QEvent::Move:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
        Refresh();
        break;
    case QEvent::Resize:
        // Only shrinking composes here; growing shows new area, whose paint reaches past the
        // painted edges and composes then.
        if (container.width() < paintedWidth_ || container.height() < paintedHeight_) {
            Refresh();
        }
        break;
    case QEvent::Paint: {
        const QRect area = static_cast<QPaintEvent&>(event).rect();
        PaintRetained(container, area);
        // Edges of the update area, right and bottom exclusive.
        const int right = area.x() + area.width();
        const int bottom = area.y() + area.height();
        const bool beyond = right > paintedWidth_ || bottom > paintedHeight_;
        // The edges of the last paint, not the largest: after a 200×100 paint, a 50×50 repaint
        // lowers them to 50×50, and the next full paint composes again.
        paintedWidth_ = right;
        paintedHeight_ = bottom;
        if (beyond) {
            // Non-null here, as the filter runs only while the hook exists.
            hook_->RefreshAfterPaint();
        }
        break;
    }
    default:
        break;
    }
}

void cTransParentFrame::PaintRetained(QWidget& container, const QRect& updateArea) {
    // Null until the first compose has finished.
    if (hook_->retained.isNull()) {
        return;
    }
    QPainter painter(&container);
    painter.setClipRect(updateArea);
    // The whole picture goes at the origin; the clip keeps the drawing to the update area.
    painter.drawPixmap(0, 0, hook_->retained);
}

void cTransParentFrame::Compose(QWidget& container) {
    QWidget* parent = container.parentWidget();
    // With no parent or an empty size, the old retained picture stays.
    if (!parent || container.width() <= 0 || container.height() <= 0) {
        return;
    }
    // The parent's rendering may paint the container and send a refresh back here; the flag makes
    // that return at once.
    composing_ = true;
    QPixmap picture = ParentBackground(container, *parent);
    DrawFrame(container, picture);
    composing_ = false;
    // The parent's painting may have detached the painter meanwhile.
    if (hook_) {
        hook_->retained = std::move(picture);
        // After a full paint, a repaint of the whole container reaches no further than the painted
        // edges, so it queues no further compose.
        container.update(container.rect());
    }
}

// What the parent paints under the container: its own background and
// drawing, and the siblings stacked below the container, as the parent's own
// repaint would show them without the container.
QPixmap cTransParentFrame::ParentBackground(QWidget& container, QWidget& parent) {
    const QRect place = container.geometry();
    const qreal ratio = container.devicePixelRatioF();
    // In device pixels with the ratio set: a 100×40 container at ratio 1.5 gives a 150×60 pixmap
    // drawn in 100×40 units.
    QPixmap picture(place.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // Only the part inside the parent is rendered; the rest stays transparent.
    const QRect inParent = place & parent.rect();
    if (!inParent.isEmpty()) {
        // A container at (-5, 20) has inParent starting at (0, 20), so the parent's part lands at
        // (5, 0) in the picture.
        parent.render(&picture, inParent.topLeft() - place.topLeft(), QRegion(inParent),
                      QWidget::DrawWindowBackground);
    }
    for (QObject* child : parent.children()) {
        if (child == &container) {
            // Children come in stacking order, bottom first; those after the container lie above
            // it.
            break;
        }
        auto* sibling = qobject_cast<QWidget*>(child);
        // Top-level windows and hidden widgets do not show in the parent.
        if (!sibling || sibling->isWindow() || sibling->isHidden()) {
            continue;
        }
        const QRect overlap = sibling->geometry() & inParent;
        if (overlap.isEmpty()) {
            continue;
        }
        QWidget::RenderFlags flags = QWidget::DrawChildren;
        // A sibling's background is drawn only if the sibling fills it itself.
        if (sibling->autoFillBackground()) {
            flags |= QWidget::DrawWindowBackground;
        }
        // The source region is moved into the sibling's own coordinates.
        sibling->render(&picture, overlap.topLeft() - place.topLeft(),
                        QRegion(overlap.translated(-sibling->pos())), flags);
    }
    return picture;
}

void cTransParentFrame::DrawFrame(QWidget& container, QPixmap& picture) const {
    const QFont font = container.font();
    const QFontMetrics metrics(font);
    const auto measure = [&metrics](const std::u32string& text) {
        const QSize size = metrics.size(0, QString::fromStdU32String(text));
        return TextExtent{size.width(), size.height()};
    };
    const FrameLayout layout =
        LayoutFrame(container.width(), container.height(), caption_.toStdU32String(), align_,
                    borderStyle_, measure);
    const QColor foreColour = container.palette().color(container.foregroundRole());

    QPainter painter(&picture);
    for (const BorderPass& pass : layout.passes) {
        QColor colour;
        // A single line uses the shadow colour, else the container's foreground; etched passes use
        // highlight and shadow with the desktop's defaults.
        switch (pass.colour) {
        case BorderColour::Single:
            colour = ColourOr(borderShadow_, foreColour);
            break;
        case BorderColour::Highlight:
            colour = ColourOr(borderHighlight_, kButtonHighlight);
            break;
        case BorderColour::Shadow:
            colour = ColourOr(borderShadow_, kButtonShadow);
            break;
        }
        for (const FrameSegment& segment : pass.segments) {
            // Segments that give no pixel run are skipped.
            if (const std::optional<PixelRun> run = SegmentPixels(segment)) {
                painter.fillRect(QRect(run->x, run->y, run->width, run->height), colour);
            }
        }
    }
    const CaptionPlacement& caption = layout.caption;
    if (caption.text.empty()) {
        return;
    }
    const QString text = QString::fromStdU32String(caption.text);
    painter.setFont(font);
    const auto print = [&](int x, int y, const QColor& colour) {
        painter.setPen(colour);
        // The rectangle only anchors the text's top left corner at (x, y); nothing is clipped to
        // it.
        painter.drawText(QRect(x, y, picture.width(), picture.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    };
    // The highlight copy goes one pixel right and down under the text: a caption at (8, 0) gets
    // its highlight at (9, 1).
    if (raisedCaption_) {
        print(caption.x + 1, caption.y + 1, ColourOr(textHighlight_, kButtonHighlight));
        print(caption.x, caption.y, ColourOr(textColor_, kButtonText));
    } else {
        print(caption.x, caption.y, ColourOr(textColor_, foreColour));
    }
}

} // namespace tavrel::ui
