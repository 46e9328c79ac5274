/*
 * Shows a frozen picture of one screen and lets the user pick a top-level window on it. Pointer
 * moves go through Follow, which maps the position to layout coordinates and looks it up among
 * windows_. It repaints only when the outlined window changes. paintEvent draws the picture in
 * device pixels with a band around that window. A left press sets pressed_, and the release that
 * follows ends the pick through End, which runs at most one of the take or cancel actions, drops
 * the picture and schedules the widget's deletion.
 */
#include "triggers/pick_overlay.h"

#include "triggers/frozen_image.h"
#include "triggers/frozen_pick.h"
#include "triggers/region_cut.h"
#include "ui/widgets/screen_overlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace tavrel::triggers {
namespace {

// The colour and width of the outline of a top-level window on the live
// desktop.
const QColor kOutline(0x00, 0xFF, 0x00);
constexpr int kOutlineWidth = 5;

} // namespace

// picture_ is declared before frozen_, so it has already been moved in when frozen_ is built from
// it; without a picture frozen_ stays a null image.
frmPick::frmPick(capture::CapturedPicturePtr picture, platform::Rect screen,
                 std::vector<platform::WindowPlace> windows, Actions actions)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(std::move(picture)), frozen_(picture_ ? FrozenImage(*picture_) : QImage()),
      screen_(screen), windows_(std::move(windows)), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("frmPick"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves arrive with no button held, so the outline follows the pointer before any click.
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
}

frmPick::~frmPick() = default;

// A 3840-pixel-wide picture of a 1920-unit screen gives 2.0; a zero width or no picture gives 1.0.
double frmPick::scale() const {
    return screen_.width > 0 && !frozen_.isNull()
               ? static_cast<double>(frozen_.width()) / screen_.width
               : 1.0;
}

void frmPick::ShowOverScreen(bool monitorsInDevicePixels) {
    ui::ScreenPlacement(monitorsInDevicePixels)
        .ShowOver(*this, ui::ScreenAt(QPoint(screen_.x, screen_.y)),
                  QRect(screen_.x, screen_.y, screen_.width, screen_.height));
}

void frmPick::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::black);
    const qreal ratio = devicePixelRatioF();
    painter.scale(1.0 / ratio, 1.0 / ratio);
    painter.drawImage(QPoint(0, 0), frozen_);
    if (!outlined_) {
        return;
    }
    // Around the window, outside it where the screen has room, as the live
    // outline is drawn.
    const platform::Rect inside = PictureRect(outlined_->outer, screen_, scale());
    // The layout width in picture pixels: at scale 1.5 the band is lround(7.5), 8 pixels.
    const int band = static_cast<int>(std::lround(kOutlineWidth * scale()));
    QRect frame(inside.x - band, inside.y - band, inside.width + 2 * band,
                inside.height + 2 * band);
    // Clipped to the picture, so at a screen edge the band stays only on the sides that have room.
    frame = frame.intersected(QRect(0, 0, frozen_.width(), frozen_.height()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(kOutline);
    const QRect hole(inside.x, inside.y, inside.width, inside.height);
    QRegion ring = QRegion(frame).subtracted(QRegion(hole));
    if (ring.isEmpty() || hole.contains(frame)) {
        // A window that fills the screen: the band lies inside it.
        ring = QRegion(frame).subtracted(QRegion(frame.adjusted(band, band, -band, -band)));
    }
    for (const QRect& part : ring) {
        painter.drawRect(part);
    }
}

// Floor keeps a fractional position in the unit it lies in, 10.7 giving 10; repainting only on a
// change spares moves inside one window.
void frmPick::Follow(QPointF position) {
    // Event positions are in layout units from the screen's corner.
    const platform::Point point{screen_.x + static_cast<int>(std::floor(position.x())),
                                screen_.y + static_cast<int>(std::floor(position.y()))};
    const auto now = WindowAt(windows_, point);
    if (now != outlined_) {
        outlined_ = now;
        update();
    }
}

void frmPick::mouseMoveEvent(QMouseEvent* event) {
    Follow(event->position());
}

void frmPick::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        End(false);
        return;
    }
    Follow(event->position());
    pressed_ = true;
}

// A release with no left press seen first, such as one begun before this window appeared, is
// ignored.
void frmPick::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    pressed_ = false;
    Follow(event->position());
    // With no window under the pointer the picker stays open for another click.
    if (outlined_) {
        End(true);
    }
}

void frmPick::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        End(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ended_ makes any later call do nothing; deleteLater defers destruction to the event loop, so End
// can run inside this widget's own event handlers.
void frmPick::End(bool take) {
    if (ended_) {
        return;
    }
    ended_ = true;
    hide();
    if (take && outlined_) {
        const platform::Rect rect = PictureRect(outlined_->outer, screen_, scale());
        auto piece = picture_ ? CutPicture(*picture_, rect)
                              : std::make_shared<const capture::CapturedPicture>();
        if (actions_.take) {
            actions_.take(outlined_->window, std::move(piece));
        }
    } else if (actions_.cancel) {
        actions_.cancel();
    }
    picture_.reset();
    frozen_ = QImage();
    deleteLater();
}

} // namespace tavrel::triggers
