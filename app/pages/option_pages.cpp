/*
 * Creates the four option pages on one window and gathers their controls' current values into a
 * single capture::Settings. The capture page keeps a reference to the caller's capture counter, so
 * that counter must live as long as the pages. Text fields and lists are copied as the text they
 * show, with no parsing here; check options give their stored value and radio buttons their
 * checked state.
 */
#include "app/pages/option_pages.h"

namespace tavrel::app {

// The pages are created in the order general, capture, resize, program, and each is parented to
// window, so the window owns and deletes them.
OptionPages::OptionPages(const persist::LanguageStrings& texts, std::int16_t& captureCounter,
                         QWidget* window)
    : general(new GeneralPage(texts, window)),
      capture(new CapturePage(texts, captureCounter, window)),
      resize(new ResizePage(texts, window)), program(new ProgramPage(texts, window)) {}

capture::Settings OptionPages::settings() const {
    capture::Settings s;
    s.outputDir = general->txtPath->text().toStdString();
    s.standardHotkey = general->cboTecla->currentText().toStdString();
    s.regionHotkey = general->cboRegiao->currentText().toStdString();
    s.itemHotkey = general->cboItens->currentText().toStdString();
    s.format = capture->cboFormato->currentText().toStdString();
    s.jpegQuality = capture->txtQualidade->text().toStdString();
    s.nameTemplate = capture->txtNome->text().toStdString();
    s.startNumber = capture->txtInicio->text().toStdString();
    s.stampDateTime = capture->data.box->value();
    s.autoCapture = capture->autoCapture.box->value();
    s.autoSeconds = capture->txtSeg->text().toStdString();
    s.activeWindowOnly = capture->activeWindow.box->value();
    s.beep = capture->beep.box->value();
    // The two radio states are stored as separate flags rather than as one choice.
    s.resizeAbsolute = resize->absolute.button->isChecked();
    s.resizeRelative = resize->relative.button->isChecked();
    s.width = resize->txtLargura->text().toStdString();
    s.height = resize->txtAltura->text().toStdString();
    s.percent = resize->txtPerc->text().toStdString();
    s.filter = resize->cboFilter->currentText().toStdString();
    s.resizeStandard = resize->standard.box->value();
    s.resizeRegion = resize->region.box->value();
    s.resizeItem = resize->item.box->value();
    s.theme = program->cboTema->currentText().toStdString();
    s.startWithWindows = program->startWithSession.box->value();
    s.startInTray = program->startInTray.box->value();
    // Unlike the other lists, the monitor choice is stored as the list's index, not its text; it
    // is -1 when nothing is selected.
    s.standardMonitors = capture->cboMonitors->currentIndex();
    s.copyToClipboard = capture->clipboard.box->value();
    s.drawPointer = capture->pointer.box->value();
    s.notifyWhenHidden = program->notifyHidden.box->value();
    return s;
}

} // namespace tavrel::app
