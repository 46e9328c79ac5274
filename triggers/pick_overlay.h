#pragma once

#include "capture/captured_picture.h"
#include "platform/display.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace tavrel::triggers {

// Picking a window where the desktop does not tell the program where the
// pointer is (Wayland): the screen frozen at the start, shown over the whole
// screen, with the window under the pointer outlined as on the live desktop.
// A click with the left button takes that window, cut from the frozen
// picture; the right button or Escape cancels; a click where no window is
// takes nothing. The window destroys itself at the end.
class frmPick : public QWidget {
    Q_OBJECT
  public:
    struct Actions {
        std::function<void(platform::WindowId, capture::CapturedPicturePtr)> take;
        std::function<void()> cancel;
    };

    // picture: the frozen screen, read from `screen` (layout coordinates);
    // windows: the windows shown then, topmost first.
    frmPick(capture::CapturedPicturePtr picture, platform::Rect screen,
            std::vector<platform::WindowPlace> windows, Actions actions);
    ~frmPick() override;

    // monitorsInDevicePixels: how the desktop tells monitors
    // (platform::Abilities).
    void ShowOverScreen(bool monitorsInDevicePixels);
    // The window outlined now.
    std::optional<platform::WindowPlace> outlined() const { return outlined_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Pixels of the frozen picture per layout unit.
    double scale() const;
    void Follow(QPointF position);
    void End(bool take);

    capture::CapturedPicturePtr picture_;
    QImage frozen_;
    platform::Rect screen_;
    std::vector<platform::WindowPlace> windows_;
    Actions actions_;
    std::optional<platform::WindowPlace> outlined_;
    bool pressed_ = false;
    bool ended_ = false;
};

} // namespace tavrel::triggers
