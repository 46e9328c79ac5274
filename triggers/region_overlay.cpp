/*
 * Shows a frozen picture of the monitors over the screen and lets the user drag a rectangle on it,
 * handing the piece cut out to a save action. With one monitor frmRect itself covers it, drawing
 * the picture one to one in device pixels and taking pointer positions from the window system when
 * it can. After SpanScreens, frmRect covers the first screen and a Part window each further one,
 * all painting through PaintScreen. Mouse events from every window become picture pixels and go to
 * Pressed, Moved and Released, which move state_ from Waiting to Dragging, then to Saving or
 * Closed; Finish and Cancel hide every window and schedule deletion.
 */
#include "triggers/region_overlay.h"

#include "platform/window_system.h"
#include "triggers/frozen_image.h"
#include "triggers/region_cut.h"
#include "ui/widgets/screen_overlay.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <optional>

namespace tavrel::triggers {
namespace {

// Shows wherever the picture does not reach, such as the pixel a rounded-up window may extend past
// the monitor.
const QColor kBackground(0xE0, 0xE0, 0xE0);
const QColor kOutline(0xFF, 0x00, 0x00);
// In device pixels on the one-monitor path and in window units in PaintScreen; OutlineArea pads by
// it so the repainted area covers the pen.
constexpr int kLineWidth = 2;

QScreen* ScreenOf(const platform::Rect& monitor) {
    return ui::ScreenAt(QPoint(monitor.x, monitor.y));
}

} // namespace

// The window over each further screen: it shows what the overlay paints for
// its screen and hands the pointer to the overlay.
class frmRect::Part final : public QWidget {
  public:
    // Same window flags as the owner, so it stays on top and bypasses the window manager alike;
    // the owner holds every Part in parts_, so it outlives them.
    Part(frmRect& owner, platform::Rect screen)
        : QWidget(nullptr, owner.windowFlags()), owner_(owner), screen_(screen) {
        setAttribute(Qt::WA_QuitOnClose, false);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::CrossCursor);
    }
    const platform::Rect& screen() const { return screen_; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        owner_.PaintScreen(painter, screen_, size());
    }
    // Each Part converts with its own screen_, so a drag crossing screens keeps one set of picture
    // coordinates.
    void mousePressEvent(QMouseEvent* event) override {
        owner_.Pressed(event->button(),
                       owner_.PicturePoint(screen_, event->position(), devicePixelRatioF()));
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        owner_.Moved(event->buttons(),
                     owner_.PicturePoint(screen_, event->position(), devicePixelRatioF()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        owner_.Released(event->button(),
                        owner_.PicturePoint(screen_, event->position(), devicePixelRatioF()));
    }

  private:
    frmRect& owner_;
    platform::Rect screen_;
};

frmRect::frmRect(capture::CapturedPicturePtr picture, platform::Rect monitor,
                 ui::ScreenPlacement placement, platform::WindowSystem& windowSystem,
                 Actions actions)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      picture_(std::move(picture)), frozen_(picture_ ? FrozenImage(*picture_) : QImage()),
      monitor_(monitor), placement_(placement), windowSystem_(windowSystem),
      actions_(std::move(actions)) {
    setObjectName(QStringLiteral("frmRect"));
    setAttribute(Qt::WA_QuitOnClose, false);
    // Every pixel is painted from the frozen picture: nothing to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

frmRect::~frmRect() = default;

// The first screen is covered by frmRect itself, each further one by a new Part; calling it again
// drops the old parts and builds fresh ones.
void frmRect::SpanScreens(std::vector<platform::Rect> screens) {
    screens_ = std::move(screens);
    parts_.clear();
    for (std::size_t i = 1; i < screens_.size(); ++i) {
        parts_.push_back(std::make_unique<Part>(*this, screens_[i]));
    }
}

// A 5760-pixel-wide picture of a box 2880 units wide gives 2; a zero width or no picture gives 1.
double frmRect::scale() const {
    return monitor_.width > 0 && !frozen_.isNull()
               ? static_cast<double>(frozen_.width()) / monitor_.width
               : 1.0;
}

QRect frmRect::WindowArea(const platform::Rect& screen) const {
    return placement_.WindowArea(QRect(screen.x, screen.y, screen.width, screen.height));
}

void frmRect::ShowOverMonitor() {
    if (!screens_.empty()) {
        for (const auto& part : parts_) {
            const platform::Rect& r = static_cast<Part&>(*part).screen();
            placement_.ShowOver(*part, ScreenOf(r), WindowArea(r),
                                ui::ScreenPlacement::Focus::Leave);
        }
        const platform::Rect& r = screens_.front();
        placement_.ShowOver(*this, ScreenOf(r), WindowArea(r));
        return;
    }
    // With no screen found at the monitor's corner the window starts at the origin with ratio 1.
    // Example: 2561 pixels at ratio 1.5 give ceil(1707.33), 1708 units.
    QScreen* screen = ScreenOf(monitor_);
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    const QPoint corner = screen != nullptr ? screen->geometry().topLeft() : QPoint();
    // Rounded up: the window may reach a pixel past the monitor, never fall
    // short of it.
    const QSize size(static_cast<int>(std::ceil(monitor_.width / ratio)),
                     static_cast<int>(std::ceil(monitor_.height / ratio)));
    // winId() creates the native window if needed, so watching starts before it is shown;
    // PicturePoint reads the positions gathered.
    positions_ = windowSystem_.WatchPointer(winId());
    placement_.ShowOver(*this, screen, QRect(corner, size));
}

// source is this screen's part of the picture in picture pixels, stretched onto the whole window:
// a screen at x 1920 in a box starting at x 0, at scale 1, starts at picture column 1920. The
// outline goes through the same mapping.
void frmRect::PaintScreen(QPainter& painter, const platform::Rect& screen, QSize window) const {
    const double s = scale();
    const QPointF corner((screen.x - monitor_.x) * s, (screen.y - monitor_.y) * s);
    const QRectF source(corner, QSizeF(screen.width * s, screen.height * s));
    const QRectF target(0, 0, window.width(), window.height());
    painter.fillRect(target, kBackground);
    painter.drawImage(target, frozen_, source);
    if (state_ == State::Dragging) {
        // From picture pixels to this window's units.
        const double x = target.width() / source.width();
        const double y = target.height() / source.height();
        const QRectF outline(QPointF((anchorX - corner.x()) * x, (anchorY - corner.y()) * y),
                             QPointF((currentX - corner.x()) * x, (currentY - corner.y()) * y));
        painter.setPen(QPen(kOutline, kLineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outline);
    }
}

// Spanning screens, frmRect paints the first one exactly as a Part paints its own.
void frmRect::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!screens_.empty()) {
        PaintScreen(painter, screens_.front(), size());
        return;
    }
    const qreal ratio = devicePixelRatioF();
    painter.fillRect(event->rect(), kBackground);
    // From here on in screen pixels: the picture is drawn one to one.
    painter.scale(1.0 / ratio, 1.0 / ratio);
    painter.drawImage(QPoint(0, 0), frozen_);
    if (state_ == State::Dragging) {
        painter.setPen(QPen(kOutline, kLineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(QPointF(anchorX, anchorY), QPointF(currentX, currentY)));
    }
}

// The screen's offset in the box is added to the position, then all is scaled: screen x 1920, box
// x 0, position 100, scale 1 give 2020.
QPointF frmRect::PicturePoint(const platform::Rect& screen, QPointF position,
                              qreal unitPixels) const {
    // A window over a whole screen starts at its corner; while the button is
    // held it keeps the pointer, also over the next screen.
    position = placement_.MonitorPoint(position, unitPixels);
    const double s = scale();
    return {(screen.x - monitor_.x + position.x()) * s, (screen.y - monitor_.y + position.y()) * s};
}

// On one monitor the event position times the ratio gives device pixels from the window's corner.
// When pointer positions are watched, the one of the same kind and time near that point is used
// instead, moved from root coordinates back to the monitor's corner; otherwise the scaled position
// stands.
QPointF frmRect::PicturePoint(const QMouseEvent* event) const {
    if (!screens_.empty()) {
        return PicturePoint(screens_.front(), event->position(), devicePixelRatioF());
    }
    using Kind = platform::PointerPositions::Kind;
    std::optional<Kind> kind;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        kind = Kind::Press;
        break;
    case QEvent::MouseButtonRelease:
        kind = Kind::Release;
        break;
    case QEvent::MouseMove:
        kind = Kind::Motion;
        break;
    default: // a double click repeats a press already taken
        break;
    }
    // The window starts at the monitor's corner.
    const QPointF rounded = event->position() * devicePixelRatioF();
    if (positions_ && kind) {
        const QPoint near = QPointF(monitor_.x + rounded.x(), monitor_.y + rounded.y()).toPoint();
        if (const auto root = positions_->Take(*kind, event->timestamp(), near)) {
            return QPointF(root->x() - monitor_.x, root->y() - monitor_.y);
        }
    }
    return rounded;
}

// The outline's bounds in window units, padded by the pen and one more unit for rounding. Anchor
// (10, 10), current (30, 20), ratio 2: pixels 8 to 32 by 8 to 22, units (4, 4) of 12 × 7, returned
// as (3, 3) of 14 × 9.
QRect frmRect::OutlineArea() const {
    const qreal ratio = devicePixelRatioF();
    const QRectF pixels = QRectF(QPointF(anchorX, anchorY), QPointF(currentX, currentY))
                              .normalized()
                              .adjusted(-kLineWidth, -kLineWidth, kLineWidth, kLineWidth);
    const QRectF units(pixels.topLeft() / ratio, pixels.size() / ratio);
    return units.toAlignedRect().adjusted(-1, -1, 1, 1);
}

// The area is in this window's units only on one monitor; spanning screens, every window is
// repainted whole.
void frmRect::Repaint(const QRect& outlineArea) {
    if (screens_.empty()) {
        update(outlineArea);
        return;
    }
    update();
    for (const auto& part : parts_) {
        part->update();
    }
}

// Any other button cancels while waiting or dragging; a further left press during a drag is
// ignored and keeps the anchor. Once saving or closed nothing happens.
void frmRect::Pressed(Qt::MouseButton button, QPointF point) {
    if (state_ != State::Waiting && state_ != State::Dragging) {
        return;
    }
    if (button != Qt::LeftButton) {
        Cancel();
        return;
    }
    if (state_ == State::Waiting) {
        anchorX = currentX = point.x();
        anchorY = currentY = point.y();
        state_ = State::Dragging;
        Repaint(OutlineArea());
    }
}

// Only the left button held alone counts. Old and new areas are repainted together so the previous
// outline is erased.
void frmRect::Moved(Qt::MouseButtons buttons, QPointF point) {
    if (state_ != State::Dragging || buttons != Qt::LeftButton) {
        return;
    }
    const QRect before = OutlineArea();
    currentX = point.x();
    currentY = point.y();
    Repaint(before.united(OutlineArea()));
}

// The release point, not the last move, ends the rectangle.
void frmRect::Released(Qt::MouseButton button, QPointF point) {
    if (state_ == State::Dragging && button == Qt::LeftButton) {
        Finish(point);
    }
}

void frmRect::mousePressEvent(QMouseEvent* event) {
    Pressed(event->button(), PicturePoint(event));
}

void frmRect::mouseMoveEvent(QMouseEvent* event) {
    Moved(event->buttons(), PicturePoint(event));
}

void frmRect::mouseReleaseEvent(QMouseEvent* event) {
    Released(event->button(), PicturePoint(event));
}

void frmRect::HideAll() {
    hide();
    for (const auto& part : parts_) {
        part->hide();
    }
}

// state_ leaves Waiting and Dragging first, so RegionCapture::overlay() no longer reports this
// window; pointer watching stops before the cancel action runs.
void frmRect::Cancel() {
    state_ = State::Closed;
    HideAll();
    positions_.reset();
    if (actions_.cancel) {
        actions_.cancel();
    }
    deleteLater();
}

// state_ is Saving from here, so Pressed, Moved and Released ignore whatever arrives before
// deletion.
void frmRect::Finish(QPointF release) {
    state_ = State::Saving;
    const platform::Rect area = DraggedRectangle(anchorX, anchorY, release.x(), release.y(),
                                                 frozen_.width(), frozen_.height());
    capture::CapturedPicturePtr piece =
        picture_ ? CutPicture(*picture_, area) : std::make_shared<const capture::CapturedPicture>();
    // Off the screen before the save: a region capture asked for meanwhile
    // freezes the screen as it is, not this overlay.
    HideAll();
    positions_.reset();
    if (actions_.save) {
        actions_.save(std::move(piece));
    }
    // Events queued during the save are handled now, while the overlay still exists in state
    // Saving.
    QCoreApplication::processEvents();
    state_ = State::Closed;
    // The picture is dropped now rather than when the deferred deletion runs.
    picture_.reset();
    frozen_ = QImage();
    deleteLater();
}

} // namespace tavrel::triggers
