#pragma once

#include "app/pages/option_pages.h"
#include "app/status_line.h"
#include "app/window_save_context.h"
#include "capture/capture_saver.h"
#include "persist/language_strings.h"
#include "platform/display.h"
#include "triggers/capture_commands.h"

#include <QWidget>
#include <memory>

namespace tavrel::app {

class ActionButtons;
class PageButtons;

// The program's main window: option pages on the right, page buttons on the
// left, capture buttons along the bottom. It composes the pieces that do the
// work and owns what lives as long as the program.
class frmMain : public QWidget {
    Q_OBJECT
  public:
    // display: the desktop to capture; null where none could be reached (the
    // captures then report failure instead of writing files).
    explicit frmMain(std::unique_ptr<platform::Display> display, QWidget* parent = nullptr);
    ~frmMain() override;

    // Shows or hides one option page in the page area.
    void Mostrar(bool show, int page);
    // Runs the command of capture button 0 (item), 1 (region) or 2 (standard).
    void VerificarClick(int index);

    OptionPages& pages() { return pages_; }
    persist::LanguageStrings& languageStrings() { return texts_; }
    ActionButtons& actionButtons() { return *actionButtons_; }
    PageButtons& pageButtons() { return *pageButtons_; }
    triggers::CaptureCommands& commands() { return commands_; }
    int currentPage() const { return currentPage_; }

  private:
    void choosePage(int index);
    capture::CapturedPicturePtr grabStandard(bool activeWindowOnly);

    persist::LanguageStrings texts_;
    std::int16_t captureCounter_ = 0;
    std::unique_ptr<platform::Display> display_;
    OptionPages pages_;
    PageButtons* pageButtons_;
    ActionButtons* actionButtons_;
    StatusLine status_;
    WindowSaveContext saveContext_;
    capture::CaptureSaver saver_;
    triggers::CaptureCommands commands_;
    int currentPage_ = 0;
};

} // namespace tavrel::app
