#include "triggers/region_overlay.h"

#include "triggers/frozen_image.h"
#include "triggers/native_pointer.h"
#include "triggers/region_cut.h"
#include "ui/widgets/screen_overlay.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace tavrel::triggers {
namespace {

const QColor kBackground(0xE0, 0xE0, 0xE0);
const QColor kOutline(0xFF, 0x00, 0x00);
constexpr int kLineWidth = 2;

// The toolkit's screen that starts at the monitor's corner: the toolkit
// keeps a screen's corner in screen pixels and scales only what lies inside.
QScreen* ScreenOf(const platform::Rect& monitor) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().topLeft() == QPoint(monitor.x, monitor.y)) {
            return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

} // namespace

frmRect::frmRect(capture::CapturedPicturePtr picture, platform::Rect monitor, Actions actions)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint),
      picture_(std::move(picture)), frozen_(picture_ ? FrozenImage(*picture_) : QImage()),
      monitor_(monitor), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("frmRect"));
    setAttribute(Qt::WA_QuitOnClose, false);
    // Every pixel is painted from the frozen picture: nothing to clear first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
}

frmRect::~frmRect() = default;

void frmRect::ShowOverMonitor() {
    QScreen* screen = ScreenOf(monitor_);
    const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
    const QPoint corner = screen != nullptr ? screen->geometry().topLeft() : QPoint();
    // Rounded up: the window may reach a pixel past the monitor, never fall
    // short of it.
    const QSize size(static_cast<int>(std::ceil(monitor_.width / ratio)),
                     static_cast<int>(std::ceil(monitor_.height / ratio)));
    positions_ = std::make_unique<NativePointerPositions>(winId());
    ui::ShowOverScreen(*this, screen, QRect(corner, size));
}

void frmRect::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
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

QPointF frmRect::PicturePoint(const QMouseEvent* event) const {
    if (positions_) {
        if (const auto root = positions_->At(event->timestamp())) {
            return QPointF(root->x() - monitor_.x, root->y() - monitor_.y);
        }
    }
    // The window starts at the monitor's corner.
    return event->position() * devicePixelRatioF();
}

QRect frmRect::OutlineArea() const {
    const qreal ratio = devicePixelRatioF();
    const QRectF pixels = QRectF(QPointF(anchorX, anchorY), QPointF(currentX, currentY))
                              .normalized()
                              .adjusted(-kLineWidth, -kLineWidth, kLineWidth, kLineWidth);
    const QRectF units(pixels.topLeft() / ratio, pixels.size() / ratio);
    return units.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void frmRect::mousePressEvent(QMouseEvent* event) {
    if (state_ != State::Waiting && state_ != State::Dragging) {
        return;
    }
    if (event->button() != Qt::LeftButton) {
        Cancel();
        return;
    }
    if (state_ == State::Waiting) {
        const QPointF point = PicturePoint(event);
        anchorX = currentX = point.x();
        anchorY = currentY = point.y();
        state_ = State::Dragging;
        update(OutlineArea());
    }
}

void frmRect::mouseMoveEvent(QMouseEvent* event) {
    if (state_ != State::Dragging || event->buttons() != Qt::LeftButton) {
        return;
    }
    const QRect before = OutlineArea();
    const QPointF point = PicturePoint(event);
    currentX = point.x();
    currentY = point.y();
    update(before.united(OutlineArea()));
}

void frmRect::mouseReleaseEvent(QMouseEvent* event) {
    if (state_ == State::Dragging && event->button() == Qt::LeftButton) {
        Finish(PicturePoint(event));
    }
}

void frmRect::Cancel() {
    state_ = State::Closed;
    hide();
    positions_.reset();
    if (actions_.cancel) {
        actions_.cancel();
    }
    deleteLater();
}

void frmRect::Finish(QPointF release) {
    state_ = State::Saving;
    const platform::Rect area = DraggedRectangle(anchorX, anchorY, release.x(), release.y(),
                                                 frozen_.width(), frozen_.height());
    capture::CapturedPicturePtr piece =
        picture_ ? CutPicture(*picture_, area) : std::make_shared<const capture::CapturedPicture>();
    // Off the screen before the save: a region capture asked for meanwhile
    // freezes the screen as it is, not this overlay.
    hide();
    positions_.reset();
    if (actions_.save) {
        actions_.save(std::move(piece));
    }
    QCoreApplication::processEvents();
    state_ = State::Closed;
    picture_.reset();
    frozen_ = QImage();
    deleteLater();
}

} // namespace tavrel::triggers
