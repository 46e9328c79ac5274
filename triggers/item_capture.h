#pragma once

#include "capture/captured_picture.h"
#include "platform/display.h"
#include "platform/screen_outline.h"
#include "platform/window_system.h"
#include "triggers/pick_overlay.h"
#include "triggers/window_picker.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

namespace tavrel::capture {
class SaveContext;
}
namespace tavrel::persist {
class LanguageStrings;
}

namespace tavrel::triggers {

// The item capture command: opens the picker and serves its drag, outlining
// the window under the pointer and capturing the one it is released on. The
// picked and the outlined window are kept from one pick to the next.
class ItemCapture final : public PickHandler {
  public:
    // Saves a picture with its resize flag.
    using Save = std::function<void(capture::CapturedPicturePtr, bool resize)>;
    // Makes the outline; may return null (the picker then shows none).
    using OutlineFactory = std::function<std::unique_ptr<platform::ScreenOutline>()>;

    // display: the null display where none could be reached (captures then
    // report failure); windowSystem: the one the picker is shown on.
    ItemCapture(platform::Display& display, platform::WindowSystem& windowSystem,
                OutlineFactory outlineFactory, const capture::SaveContext& context,
                const persist::LanguageStrings& texts, Save save);
    ~ItemCapture() override;
    ItemCapture(const ItemCapture&) = delete;
    ItemCapture& operator=(const ItemCapture&) = delete;

    // Opens the picker, or brings the open one forward.
    void StartItemCapture();
    // The open picker; null when none is.
    frmCross* picker() const;
    platform::WindowId pickedWindow() const { return pickedWindow_; }
    platform::WindowId highlightedWindow() const { return highlightedWindow_; }

    void PointerMoved() override;
    void EraseHighlight() override;
    platform::WindowId PickWindowUnderCursor() override;
    void CaptureWindow(platform::WindowId window) override;
    bool StartFrozenPick() override;
    // The frozen screen of a pick under way; null when none is.
    frmPick* frozenPick() const { return frmPick_.data(); }

  private:
    // Whether this desktop lets a window be picked at all.
    bool CanPick() const;
    platform::WindowId WindowUnderCursor();
    void ShowFrozen(capture::CapturedPicturePtr picture, platform::Rect screen);
    void HighlightWindow(platform::WindowId window);
    // Takes the outline, and the picker where given, off the screen and
    // waits until the screen no longer shows them over `area`.
    void Uncover(std::optional<platform::Rect> area, frmCross* picker);

    platform::Display& display_;
    platform::WindowSystem& windowSystem_;
    OutlineFactory outlineFactory_;
    std::unique_ptr<platform::ScreenOutline> outline_;
    const capture::SaveContext& context_;
    const persist::LanguageStrings& texts_;
    Save save_;
    QPointer<frmCross> frmCross_;
    QPointer<frmPick> frmPick_;
    bool freezing_ = false;
    platform::WindowId pickedWindow_ = 0;
    platform::WindowId highlightedWindow_ = 0;
    std::optional<platform::Rect> outlined_; // what the outline frames now
    // Expires with this object: a read answered later finds it gone.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

} // namespace tavrel::triggers
