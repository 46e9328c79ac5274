#include "triggers/region_capture.h"

#include "capture/grab.h"
#include "capture/save_context.h"
#include "platform/qt/pending_events.h"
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

platform::Rect Union(const std::vector<platform::Rect>& screens) {
    QRect all;
    for (const platform::Rect& r : screens) {
        all = all.united(QRect(r.x, r.y, r.width, r.height));
    }
    return {all.x(), all.y(), all.width(), all.height()};
}

} // namespace

RegionCapture::RegionCapture(platform::Display* display, const capture::SaveContext& context,
                             Save save, std::function<void()> showMainWindow)
    : display_(display), context_(context), save_(std::move(save)),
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
    if (display_ == nullptr) {
        save_(std::make_shared<const capture::CapturedPicture>(), false);
        return;
    }
    starting_ = true;
    // Windows just covered or uncovered repaint before the screen is frozen.
    platform::ProcessPendingEvents();
    std::vector<platform::Rect> screens;
    platform::Rect monitor = display_->primaryMonitor();
    // Where no window can be placed over several screens at once, each
    // screen gets a window of the overlay and the drag may cross them.
    if ((display_->abilities() & platform::kTracksPointer) == 0) {
        screens = Screens();
        if (screens.size() > 1) {
            monitor = Union(screens);
        } else {
            screens.clear();
        }
    }
    capture::GrabAreaThen(*display_, monitor,
                          [this, monitor, screens](capture::CapturedPicturePtr picture) {
                              ShowFrozen(std::move(picture), monitor, screens);
                          });
}

void RegionCapture::ShowFrozen(capture::CapturedPicturePtr picture, platform::Rect monitor,
                               std::vector<platform::Rect> screens) {
    frmRect_ =
        new frmRect(std::move(picture), monitor,
                    {[this](capture::CapturedPicturePtr piece) {
                         save_(std::move(piece), context_.settings().resizeRegion == capture::kSet);
                     },
                     [this] { showMainWindow_(); }});
    if (!screens.empty()) {
        frmRect_->SpanScreens(std::move(screens));
    }
    platform::ProcessPendingEvents();
    starting_ = false;
    if (frmRect_ != nullptr) {
        frmRect_->ShowOverMonitor();
    }
}

} // namespace tavrel::triggers
