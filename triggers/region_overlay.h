#pragma once

#include "capture/captured_picture.h"
#include "platform/geometry.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

namespace tavrel::triggers {

class NativePointerPositions;

// The frozen screen of a region capture: a borderless window over the primary
// monitor, above every other window, showing the screen as it was when the
// capture was asked for, one frozen pixel on each screen pixel. The user drags
// a rectangle with the left button; it is cut from the frozen picture, so
// neither the outline nor anything that changed since can be in it. Any other
// button cancels. The window destroys itself at the end of either.
class frmRect : public QWidget {
    Q_OBJECT
  public:
    enum class State { Waiting, Dragging, Saving, Closed };

    struct Actions {
        // Saves the rectangle cut from the frozen picture.
        std::function<void(capture::CapturedPicturePtr)> save;
        // Shows the main window.
        std::function<void()> cancel;
    };

    // picture: the frozen screen, read from `monitor` (root coordinates, in
    // screen pixels).
    frmRect(capture::CapturedPicturePtr picture, platform::Rect monitor, Actions actions);
    ~frmRect() override;

    // Places the window over the monitor and shows it on top.
    void ShowOverMonitor();
    State state() const { return state_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The pointer in pixels of the frozen picture (screen pixels, also when
    // the toolkit scales the interface).
    QPointF PicturePoint(const QMouseEvent* event) const;
    // The part of the window to repaint for an outline, in the toolkit's units.
    QRect OutlineArea() const;
    void Cancel();
    void Finish(QPointF release);

    capture::CapturedPicturePtr picture_;
    QImage frozen_;
    platform::Rect monitor_;
    Actions actions_;
    std::unique_ptr<NativePointerPositions> positions_;
    State state_ = State::Waiting;
    double anchorX = 0;
    double anchorY = 0;
    double currentX = 0;
    double currentY = 0;
};

} // namespace tavrel::triggers
