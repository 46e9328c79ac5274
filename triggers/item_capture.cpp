#include "triggers/item_capture.h"

#include "capture/grab.h"
#include "capture/save_context.h"
#include "persist/language_strings.h"
#include "platform/qt/pending_events.h"

namespace tavrel::triggers {
namespace {

constexpr platform::OutlineColour kChildColour{0xFF, 0x00, 0x00};
constexpr platform::OutlineColour kTopLevelColour{0x00, 0xFF, 0x00};
// Five times the width of a thin window border.
constexpr int kOutlineWidth = 5;

} // namespace

ItemCapture::ItemCapture(platform::Display* display, OutlineFactory outlineFactory,
                         const capture::SaveContext& context, const persist::LanguageStrings& texts,
                         Save save)
    : display_(display), outlineFactory_(std::move(outlineFactory)), context_(context),
      texts_(texts), save_(std::move(save)) {}

ItemCapture::~ItemCapture() {
    delete frmPick_.data();
    delete frmCross_.data();
}

frmCross* ItemCapture::picker() const {
    frmCross* open = frmCross_.data();
    return open != nullptr && !open->closing() ? open : nullptr;
}

void ItemCapture::StartItemCapture() {
    if (frmCross* open = picker()) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    if (!outline_ && outlineFactory_) {
        outline_ = outlineFactory_();
        outlineFactory_ = nullptr; // one try: a display without it stays so
    }
    frmCross_ = new frmCross(texts_, *this);
    if (!CanPick()) {
        frmCross_->ShowCannotPick(
            QString::fromStdString(texts_.line(persist::line::kNoWindowPicking)));
    }
    frmCross_->show();
}

platform::WindowId ItemCapture::WindowUnderCursor() {
    return display_ != nullptr ? display_->windowUnderPointer() : 0;
}

void ItemCapture::HighlightWindow(platform::WindowId window) {
    if (display_ == nullptr || !outline_) {
        return;
    }
    const auto rect = window != 0 ? display_->outerRect(window) : std::nullopt;
    if (!rect) {
        outline_->Hide();
        return;
    }
    const bool childOrOwned = display_->isChildOrOwned(window);
    outline_->Show(*rect, childOrOwned ? kChildColour : kTopLevelColour, kOutlineWidth);
}

void ItemCapture::PointerMoved() {
    pickedWindow_ = WindowUnderCursor();
    if (highlightedWindow_ != pickedWindow_) {
        EraseHighlight();
    }
    // Also for the same window: it may have moved, or another window may
    // have come over the outline.
    HighlightWindow(pickedWindow_);
    highlightedWindow_ = pickedWindow_;
}

void ItemCapture::EraseHighlight() {
    if (outline_) {
        outline_->Hide();
    }
}

platform::WindowId ItemCapture::PickWindowUnderCursor() {
    pickedWindow_ = WindowUnderCursor();
    return pickedWindow_;
}

void ItemCapture::CaptureWindow(platform::WindowId window) {
    capture::CapturedPicturePtr picture = display_ != nullptr
                                              ? capture::GrabWindow(*display_, window)
                                              : std::make_shared<const capture::CapturedPicture>();
    save_(std::move(picture), context_.settings().resizeItem == capture::kSet);
}

} // namespace tavrel::triggers

namespace tavrel::triggers {

bool ItemCapture::CanPick() const {
    return display_ == nullptr ||
           (display_->abilities() & (platform::kTracksPointer | platform::kListsWindows)) != 0;
}

bool ItemCapture::StartFrozenPick() {
    if (display_ == nullptr || (display_->abilities() & platform::kTracksPointer) != 0) {
        return false;
    }
    if (!CanPick()) {
        return true; // the picker says why nothing happens
    }
    if (frmPick_ != nullptr || freezing_) {
        if (frmPick_ != nullptr) {
            frmPick_->raise();
        }
        return true;
    }
    // The picker is not part of the frozen screen: it would cover what the
    // user wants to pick.
    if (frmCross* open = picker()) {
        open->hide();
    }
    platform::ProcessPendingEvents();
    const platform::Rect screen = display_->primaryMonitor();
    freezing_ = true;
    capture::GrabAreaThen(*display_, screen, [this, screen](capture::CapturedPicturePtr picture) {
        freezing_ = false;
        ShowFrozen(std::move(picture), screen);
    });
    return true;
}

void ItemCapture::ShowFrozen(capture::CapturedPicturePtr picture, platform::Rect screen) {
    const auto ended = [this](bool taken) {
        if (frmCross* open = picker()) {
            open->FrozenPickEnded(taken);
        }
    };
    frmPick_ =
        new frmPick(std::move(picture), screen, display_->windows(),
                    {[this, ended](platform::WindowId window, capture::CapturedPicturePtr piece) {
                         pickedWindow_ = window;
                         ended(true);
                         save_(std::move(piece), context_.settings().resizeItem == capture::kSet);
                     },
                     [ended] { ended(false); }});
    frmPick_->ShowOverScreen();
}

} // namespace tavrel::triggers
