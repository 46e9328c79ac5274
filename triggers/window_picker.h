#pragma once

#include "platform/display.h"
#include "platform/window_system.h"

#include <QWidget>

class QLabel;

namespace tavrel::persist {
class LanguageStrings;
}
namespace tavrel::ui {
class CheckBox;
}

namespace tavrel::triggers {

// What the picker asks of the desktop while its target is dragged.
class PickHandler {
  public:
    virtual ~PickHandler() = default;
    // The pointer moved with the target: outline the window under it.
    virtual void PointerMoved() = 0;
    // Removes the outline.
    virtual void EraseHighlight() = 0;
    // The window under the pointer now, remembered as the picked one.
    virtual platform::WindowId PickWindowUnderCursor() = 0;
    // Grabs the window with its frame and saves it. Neither the outline nor
    // the picker may be in the picture, unless the picker itself is picked.
    virtual void CaptureWindow(platform::WindowId window) = 0;
    // Where the desktop does not tell where the pointer is, a press on the
    // target freezes the screen and the window is picked on it instead of by
    // a drag. True when that started.
    virtual bool StartFrozenPick() { return false; }
};

// The picker "Target": the user presses the left button on the target, drags
// it onto a window or control, and releases it there to capture that window.
// A right press during the drag cancels it; Esc cancels and closes the picker.
class frmCross : public QWidget {
    Q_OBJECT
  public:
    // windowSystem: the one this window is shown on.
    frmCross(const persist::LanguageStrings& texts, PickHandler& handler,
             platform::WindowSystem& windowSystem);
    ~frmCross() override;

    QLabel* lblAlvo;
    QLabel* picDrag;
    ui::CheckBox* chkFechar;

    bool pickDragging() const { return pickDragging_; }
    // Hidden for its last capture and about to go: a new command makes a new
    // picker.
    bool closing() const { return closing_; }
    // A pick on the frozen screen ended: the picker, hidden meanwhile, comes
    // back, or goes when it took a window and is to close after a capture.
    void FrozenPickEnded(bool taken);
    // On a desktop where no window can be picked: the target and its option
    // give way to the reason, over the whole window.
    void ShowCannotPick(const QString& reason);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Places a control by its design rectangle in twips, in the middle of a
    // window that may be wider than the design.
    void Place(QWidget* widget, int left, int top, int width, int height);
    void Pressed(Qt::MouseButton button);
    void Moved(Qt::MouseButtons buttons);
    void Released(Qt::MouseButton button);
    void RemoveOutline();
    void Pick();

    PickHandler& handler_;
    platform::WindowSystem& windowSystem_;
    int designLeft_ = 0; // pixels left of the design's rectangle
    bool pickDragging_ = false;
    bool closing_ = false;
};

} // namespace tavrel::triggers
