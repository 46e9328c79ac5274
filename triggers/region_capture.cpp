#include "triggers/region_capture.h"

#include "capture/grab.h"
#include "capture/monitor_area.h"
#include "capture/save_context.h"
#include "triggers/region_overlay.h"

#include <QGuiApplication>
#include <QScreen>

namespace tavrel::triggers {
namespace {

std::vector<platform::Rect> Screens() {
    std::vector<platform::Rect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->geometry();
        screens.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    return screens;
}

} // namespace

RegionCapture::RegionCapture(platform::Display& display, platform::WindowSystem& windowSystem,
                             const capture::SaveContext& context, Save save,
                             std::function<void()> showMainWindow)
    : display_(display), windowSystem_(windowSystem), context_(context), save_(std::move(save)),
      showMainWindow_(std::move(showMainWindow)) {}

RegionCapture::~RegionCapture() {
    delete frmRect_.data();
}

frmRect* RegionCapture::overlay() const {
    frmRect* current = frmRect_.data();
    if (current == nullptr) {
        return nullptr;
    }
    const frmRect::State state = current->state();
    return state == frmRect::State::Waiting || state == frmRect::State::Dragging ? current
                                                                                 : nullptr;
}

void RegionCapture::StartRegionCapture() {
    if (frmRect* current = overlay()) {
        current->raise();
        return;
    }
    if (starting_) {
        return; // asked again while the screen is being frozen
    }
    // Without a desktop there is no screen to freeze: the capture fails at
    // once rather than showing an overlay with nothing on it.
    if (!display_.abilities().readsScreen) {
        save_(std::make_shared<const capture::CapturedPicture>(), false);
        return;
    }
    starting_ = true;
    // Windows just covered or uncovered repaint before the screen is frozen.
    windowSystem_.ProcessPendingEvents();
    // Each monitor gets a window of the overlay showing its part of one
    // frozen picture of them all, and a drag may cross from one to the next.
    // Where the desktop does not tell monitors in device pixels the program
    // knows only the toolkit's screens, in layout units.
    std::vector<platform::Rect> screens =
        display_.abilities().monitorsInDevicePixels ? display_.monitors() : Screens();
    if (screens.size() > 1) {
        const platform::Rect all = capture::BoundingBox(screens);
        capture::GrabMonitorsThen(display_, screens,
                                  [this, all, screens](capture::CapturedPicturePtr picture) {
                                      ShowFrozen(std::move(picture), all, screens);
                                  });
        return;
    }
    const platform::Rect monitor = display_.primaryMonitor();
    capture::GrabAreaThen(display_, monitor, [this, monitor](capture::CapturedPicturePtr picture) {
        ShowFrozen(std::move(picture), monitor, {});
    });
}

void RegionCapture::ShowFrozen(capture::CapturedPicturePtr picture, platform::Rect monitor,
                               std::vector<platform::Rect> screens) {
    frmRect_ =
        new frmRect(std::move(picture), monitor,
                    ui::ScreenPlacement(display_.abilities().monitorsInDevicePixels), windowSystem_,
                    {[this](capture::CapturedPicturePtr piece) {
                         save_(std::move(piece), context_.settings().resizeRegion == capture::kSet);
                     },
                     [this] { showMainWindow_(); }});
    if (!screens.empty()) {
        frmRect_->SpanScreens(std::move(screens));
    }
    windowSystem_.ProcessPendingEvents();
    starting_ = false;
    if (frmRect_ != nullptr) {
        frmRect_->ShowOverMonitor();
    }
}

} // namespace tavrel::triggers
