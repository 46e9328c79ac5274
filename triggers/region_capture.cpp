#include "triggers/region_capture.h"

#include "capture/grab.h"
#include "capture/save_context.h"
#include "triggers/pending_events.h"
#include "triggers/region_overlay.h"

namespace tavrel::triggers {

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
    ProcessPendingEvents();
    const platform::Rect monitor = display_->primaryMonitor();
    capture::GrabAreaThen(*display_, monitor, [this, monitor](capture::CapturedPicturePtr picture) {
        ShowFrozen(std::move(picture), monitor);
    });
}

void RegionCapture::ShowFrozen(capture::CapturedPicturePtr picture, platform::Rect monitor) {
    frmRect_ =
        new frmRect(std::move(picture), monitor,
                    {[this](capture::CapturedPicturePtr piece) {
                         save_(std::move(piece), context_.settings().resizeRegion == capture::kSet);
                     },
                     [this] { showMainWindow_(); }});
    ProcessPendingEvents();
    starting_ = false;
    if (frmRect_ != nullptr) {
        frmRect_->ShowOverMonitor();
    }
}

} // namespace tavrel::triggers
