/*
 * Pairs each hinted control of the option pages, the action buttons and the help buttons with the
 * language line its hint is read from, and registers them with the hover feedback. The pages and
 * the window are then registered as backgrounds that clear the hint. Only the clipboard entry
 * depends on the caller's flag; the others are fixed lines.
 */
#include "app/hint_table.h"

#include "app/help_menu.h"
#include "app/hover_feedback.h"
#include "app/page_buttons.h"
#include "app/pages/option_pages.h"
#include "persist/language_strings.h"

namespace tavrel::app {
namespace {

// Where the clipboard goes only to the program with the keyboard focus, which
// a program hidden in the notification area has not, the hint says so rather
// than promising a copy.
int ClipboardHint(bool clipboardWhileHidden) {
    // With the flag true the hint promises the copy; with it false, it says the copy needs the
    // keyboard focus.
    return clipboardWhileHidden ? persist::line::kClipboardHint
                                : persist::line::kClipboardNeedsFocus;
}

} // namespace

void InstallHints(HoverFeedback& hover, QWidget& window, OptionPages& pages, ActionButtons& actions,
                  HelpMenu& help, bool clipboardWhileHidden) {
    // Every page pointer is dereferenced unchecked, so all four pages must exist before this runs.
    const GeneralPage& general = *pages.general;
    const CapturePage& capture = *pages.capture;
    const ResizePage& resize = *pages.resize;
    const ProgramPage& program = *pages.program;
    // Each entry holds a control and the line of its hint. A control listed twice keeps only the
    // later line, since addHint overwrites by control.
    const std::pair<QWidget*, int> table[] = {
        {general.txtPath, 39},
        {general.lblCapPadrao, 40},
        {general.lblCapReg, 41},
        {general.lblCapItem, 42},
        {capture.txtNome, 43},
        {capture.txtInicio, 44},
        {capture.data.caption, 45},
        {capture.lblFormato, 46},
        {capture.txtQualidade, 47},
        {capture.activeWindow.caption, 48},
        {capture.beep.caption, 49},
        {capture.autoCapture.caption, 50},
        {resize.absolute.caption, 51},
        {resize.relative.caption, 52},
        {resize.txtLargura, 53},
        {resize.txtAltura, 54},
        {resize.txtPerc, 55},
        {resize.lblTamanho, 56},
        {resize.lblFilter, 57},
        {resize.standard.caption, 58},
        {resize.region.caption, 59},
        {resize.item.caption, 60},
        {actions.lblBtn[2], 61},
        {actions.lblBtn[1], 62},
        {actions.lblBtn[0], 63},
        {program.startWithSession.caption, 64},
        {program.startInTray.caption, 65},
        {help.imgOther[0], 67},
        {help.imgOther[1], 68},
        {program.lblIdioma, 69},
        {program.lblTema, 70},
        {capture.lblMonitors, persist::line::kMonitorsHint},
        {capture.clipboard.caption, ClipboardHint(clipboardWhileHidden)},
        {capture.pointer.caption, persist::line::kPointerHint},
        {program.notifyHidden.caption, persist::line::kNotifyHint},
    };
    // Each addHint also turns on mouse tracking for the control, so hints appear without a pressed
    // button.
    for (const auto& [control, line] : table) {
        hover.addHint(control, line);
    }
    // Backgrounds come after the hints. A widget in both sets would show its hint, because
    // eventFilter looks up hints first.
    for (OptionPage* page : pages.pages()) {
        hover.addBackground(page);
    }
    // The window itself is the last background, for the space outside every page.
    hover.addBackground(&window);
}

} // namespace tavrel::app
