#include "triggers/item_capture.h"

#include "capture/grab.h"
#include "capture/save_context.h"
#include "persist/language_strings.h"
#include "platform/outline_bands.h"
#include "triggers/item_capture_uncover.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <algorithm>

namespace tavrel::triggers {
namespace {

constexpr platform::OutlineColour kChildColour{0xFF, 0x00, 0x00};
constexpr platform::OutlineColour kTopLevelColour{0x00, 0xFF, 0x00};
// Five times the width of a thin window border.
constexpr int kOutlineWidth = 5;
// Long enough for a compositor's next frames or a program that is slow to
// repaint what the outline and the picker uncovered; a window that shows just
// what covered it costs no more than this.
constexpr auto kRepaintTime = std::chrono::milliseconds(500);
// Between the main window's frame and the picker's.
constexpr int kPickerGap = 8;

// The main window while the user can see it; null otherwise.
QWidget* ShownMainWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("frmMain") && window->isVisible() &&
            !window->isMinimized()) {
            return window;
        }
    }
    return nullptr;
}

// Beside the main window, where the user's eye is, rather than wherever the
// window manager puts a new window (a screen corner, over what the user wants
// to pick); in the middle of the pointer's screen where the main window is
// hidden.
void PlacePicker(QWidget& picker) {
    QWidget* main = ShownMainWindow();
    QScreen* screen = main != nullptr ? main->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect free = screen->availableGeometry();
    // The picker's frame is not known before it is shown: the window manager
    // frames it as it framed the main window.
    QSize outer = picker.size();
    QPoint at = free.center() - QPoint(outer.width() / 2, outer.height() / 2);
    if (main != nullptr) {
        const QRect frame = main->frameGeometry();
        const QRect client = main->geometry();
        outer += QSize(frame.width() - client.width(), frame.height() - client.height());
        if (frame.right() + kPickerGap + outer.width() <= free.right()) {
            at = QPoint(frame.right() + 1 + kPickerGap, frame.top());
        } else if (frame.left() - kPickerGap - outer.width() >= free.left()) {
            at = QPoint(frame.left() - kPickerGap - outer.width(), frame.top());
        } else {
            at = QPoint(frame.right() + 1 - outer.width(), frame.top());
        }
    }
    at.setX(
        std::clamp(at.x(), free.left(), std::max(free.left(), free.right() + 1 - outer.width())));
    at.setY(
        std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() + 1 - outer.height())));
    picker.move(at);
}

bool Inside(const platform::Rect& inner, const platform::Rect& outer) {
    return platform::Intersect(inner, outer) == inner;
}

} // namespace

ItemCapture::ItemCapture(platform::Display& display, platform::WindowSystem& windowSystem,
                         OutlineFactory outlineFactory, const capture::SaveContext& context,
                         const persist::LanguageStrings& texts, Save save)
    : display_(display), windowSystem_(windowSystem), outlineFactory_(std::move(outlineFactory)),
      context_(context), texts_(texts), save_(std::move(save)) {}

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
    frmCross_ = new frmCross(texts_, *this, windowSystem_);
    PlacePicker(*frmCross_);
    if (!CanPick()) {
        frmCross_->ShowCannotPick(
            QString::fromStdString(texts_.line(persist::line::kNoWindowPicking)));
    }
    frmCross_->show();
}

platform::WindowId ItemCapture::WindowUnderCursor() {
    return display_.windowUnderPointer();
}

void ItemCapture::HighlightWindow(platform::WindowId window) {
    if (!outline_) {
        return;
    }
    const auto rect = window != 0 ? display_.outerRect(window) : std::nullopt;
    if (!rect) {
        EraseHighlight();
        return;
    }
    const bool childOrOwned = display_.isChildOrOwned(window);
    outlined_ = rect;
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
    outlined_.reset();
}

platform::WindowId ItemCapture::PickWindowUnderCursor() {
    pickedWindow_ = WindowUnderCursor();
    return pickedWindow_;
}

void ItemCapture::Uncover(std::optional<platform::Rect> area, frmCross* picker) {
    // Remembered while still shown: what must be gone from the screen.
    CoveredParts covered(display_);
    if (area && outlined_ && outline_ && outline_->shown()) {
        if (const auto screen = display_.outerRect(display_.root())) {
            // At the screen's edges the outline lies inside the window.
            for (const platform::Rect& band :
                 platform::OutlineBands(*outlined_, kOutlineWidth, *screen)) {
                covered.Remember(band, *area);
            }
        }
    }
    if (area && picker != nullptr) {
        if (const auto frame =
                display_.outerRect(static_cast<platform::WindowId>(picker->winId()))) {
            covered.Remember(*frame, *area);
        }
    }
    EraseHighlight();
    if (picker != nullptr) {
        windowSystem_.HideFromScreen(*picker);
    }
    windowSystem_.ProcessPendingEvents();
    covered.WaitUntilRepainted(kRepaintTime);
}

void ItemCapture::CaptureWindow(platform::WindowId window) {
    const auto area = window != 0 ? display_.outerRect(window) : std::nullopt;
    // The picker goes where it covers part of the window, unless it is
    // the picked window itself (its target released over it).
    frmCross* picker = frmCross_.data();
    std::optional<platform::Rect> pickerFrame;
    if (picker != nullptr && picker->isVisible()) {
        pickerFrame = display_.outerRect(static_cast<platform::WindowId>(picker->winId()));
    }
    const bool hidePicker = area && pickerFrame &&
                            !platform::Intersect(*pickerFrame, *area).empty() &&
                            !Inside(*area, *pickerFrame);
    Uncover(area, hidePicker ? picker : nullptr);
    capture::GrabWindowThen(
        display_, window,
        [this, alive = std::weak_ptr(alive_), hidePicker](capture::CapturedPicturePtr picture) {
            // Gone with the main window while the screen was read:
            // nothing is saved, as for a capture never asked for.
            if (alive.expired()) {
                return;
            }
            save_(std::move(picture), context_.settings().resizeItem == capture::kSet);
            // Saving, or the wait for the pixels, may have let the
            // picker go meanwhile.
            if (frmCross* still = frmCross_.data();
                hidePicker && still != nullptr && !still->closing()) {
                still->show();
            }
        });
}

} // namespace tavrel::triggers

namespace tavrel::triggers {

bool ItemCapture::CanPick() const {
    // Without a desktop the pick goes on as anywhere else and its capture
    // fails, saying so; the picker's note is for desktops that cannot tell
    // windows.
    const platform::Abilities abilities = display_.abilities();
    return !abilities.readsScreen || abilities.tracksPointer || abilities.listsWindows;
}

bool ItemCapture::StartFrozenPick() {
    const platform::Abilities abilities = display_.abilities();
    if (!abilities.readsScreen || abilities.tracksPointer) {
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
    windowSystem_.ProcessPendingEvents();
    const platform::Rect screen = display_.primaryMonitor();
    freezing_ = true;
    capture::GrabAreaThen(
        display_, screen,
        [this, alive = std::weak_ptr(alive_), screen](capture::CapturedPicturePtr picture) {
            if (alive.expired()) {
                return;
            }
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
        new frmPick(std::move(picture), screen, display_.windows(),
                    {[this, ended](platform::WindowId window, capture::CapturedPicturePtr piece) {
                         pickedWindow_ = window;
                         ended(true);
                         save_(std::move(piece), context_.settings().resizeItem == capture::kSet);
                     },
                     [ended] { ended(false); }});
    frmPick_->ShowOverScreen(display_.abilities().monitorsInDevicePixels);
}

} // namespace tavrel::triggers
