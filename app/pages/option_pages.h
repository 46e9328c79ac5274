#pragma once

#include "app/pages/capture_page.h"
#include "app/pages/general_page.h"
#include "app/pages/program_page.h"
#include "app/pages/resize_page.h"
#include "capture/settings.h"

#include <array>

namespace tavrel::app {

// The four option pages of the main window and the values their controls
// hold. Values are read from the controls at the moment they are needed.
class OptionPages {
  public:
    OptionPages(const persist::LanguageStrings& texts, std::int16_t& captureCounter,
                QWidget* window);

    GeneralPage* general;
    CapturePage* capture;
    ResizePage* resize;
    ProgramPage* program;

    // picFrames(0..3)
    std::array<OptionPage*, 4> pages() const { return {general, capture, resize, program}; }

    // The option values as the controls hold them now.
    capture::Settings settings() const;
};

} // namespace tavrel::app
