/*
 * Puts the texts of the loaded language file on the main window, the monitor list, the title and
 * the about window, each caption taking the text of one numbered line. LanguageSelector holds the
 * program folder and the chosen language name, and fills the language list. At startup it picks
 * the configured language; any later change of the list's index loads that file into the window's
 * texts and applies them. ListLanguages must run before ChooseLanguage, which reads the list's
 * count and finds the name among its entries.
 */
#include "app/language_binding.h"

#include "app/frm_main.h"
#include "app/page_buttons.h"
#include "app/status_line.h"
#include "persist/file_exists.h"
#include "ui/program_info.h"

#include <QCoreApplication>
#include <QLabel>

namespace tavrel::app {
namespace {

// A caption that grows or shrinks with its text, or one that keeps the box
// of the window design (the centred button captions, the wrapped caption of
// the resize targets).
enum class Fit { ToText, Design };

// One numbered line of the language file and the label that shows it. fit decides whether the
// label is resized to its new text.
struct Caption {
    int line;
    QLabel* label;
    Fit fit;
};

// Lines 1 to 29, 33 to 38 and the captions among 94 to 100. Lines 7, 8, 9
// and 36 each serve two captions.
std::vector<Caption> WindowCaptions(frmMain& window) {
    // All four pages are dereferenced here, so the window must have built them before any language
    // is applied.
    OptionPages& pages = window.pages();
    GeneralPage& general = *pages.general;
    CapturePage& capture = *pages.capture;
    ResizePage& resize = *pages.resize;
    ProgramPage& program = *pages.program;
    const auto& lblMain = window.pageButtons().lblMain;
    const auto& lblBtn = window.actionButtons().lblBtn;
    return {
        {1, general.titleLabel(), Fit::ToText},
        {2, capture.titleLabel(), Fit::ToText},
        {3, resize.titleLabel(), Fit::ToText},
        {4, program.titleLabel(), Fit::ToText},
        {5, general.lblDestino, Fit::ToText},
        {6, general.lblTecla, Fit::ToText},
        {7, general.lblCapPadrao, Fit::ToText},
        {7, resize.standard.caption, Fit::ToText},
        {8, general.lblCapReg, Fit::ToText},
        {8, resize.region.caption, Fit::ToText},
        {9, general.lblCapItem, Fit::ToText},
        {9, resize.item.caption, Fit::ToText},
        {10, capture.lblNomenclatura, Fit::ToText},
        {11, capture.lblInicio, Fit::ToText},
        {12, capture.data.caption, Fit::ToText},
        {13, capture.lblFormato, Fit::ToText},
        {14, capture.lblQuali, Fit::ToText},
        {15, capture.autoCapture.caption, Fit::ToText},
        {16, capture.lblSeg, Fit::ToText},
        {17, capture.activeWindow.caption, Fit::ToText},
        {18, capture.beep.caption, Fit::ToText},
        {19, resize.absolute.caption, Fit::ToText},
        {20, resize.relative.caption, Fit::ToText},
        {21, resize.lblLargura, Fit::ToText},
        {22, resize.lblAltura, Fit::ToText},
        {23, resize.lblTamanho, Fit::ToText},
        {24, resize.lblFilter, Fit::ToText},
        {25, resize.lblOpcoesRedim, Fit::Design},
        {26, program.lblIdioma, Fit::ToText},
        {27, program.lblTema, Fit::ToText},
        {28, program.startWithSession.caption, Fit::ToText},
        {29, program.startInTray.caption, Fit::ToText},
        {33, lblBtn[1], Fit::Design},
        {34, lblBtn[0], Fit::Design},
        {35, lblMain[0], Fit::Design},
        {36, lblMain[1], Fit::Design},
        {36, lblBtn[2], Fit::Design},
        {37, lblMain[2], Fit::Design},
        {38, lblMain[3], Fit::Design},
        {persist::line::kMonitorsLabel, capture.lblMonitors, Fit::ToText},
        {persist::line::kCopyToClipboard, capture.clipboard.caption, Fit::ToText},
        {persist::line::kShowPointer, capture.pointer.caption, Fit::ToText},
        {persist::line::kNotifyWhenHidden, program.notifyHidden.caption, Fit::ToText},
    };
}

// The line's text is read as UTF-8 by fromStdString.
QString Text(const persist::LanguageStrings& texts, int line) {
    return QString::fromStdString(texts.line(line));
}

} // namespace

void ApplyLanguage(frmMain& window, const std::vector<TextSetter>& extras) {
    const persist::LanguageStrings& texts = window.languageStrings();
    for (const Caption& caption : WindowCaptions(window)) {
        caption.label->setText(Text(texts, caption.line));
        // Design captions keep the size from the window design; only ToText captions take the size
        // of their new text.
        if (caption.fit == Fit::ToText) {
            caption.label->adjustSize();
        }
    }
    // The entries keep their order, which is what the configuration holds.
    QComboBox* monitors = window.pages().capture->cboMonitors;
    for (int entry = 0; entry < monitors->count(); ++entry) {
        // Entry i takes line kPrimaryMonitor + i, so the third entry shows line kPrimaryMonitor +
        // 2.
        monitors->setItemText(entry, Text(texts, persist::line::kPrimaryMonitor + entry));
    }
    // Also while auto-capture runs: the idle word stands until the next
    // status change.
    window.setWindowTitle(StatusLine::prefix() + Text(texts, persist::line::kIdle));
    // Extra setters run after the window's own texts, in the order they were added.
    for (const TextSetter& setter : extras) {
        setter(texts);
    }
}

// The about window takes one text per label, in the order of its fields.
void ApplyAboutLanguage(const AboutLabels& labels, const persist::LanguageStrings& texts) {
    labels.window->setWindowTitle(Text(texts, 71));
    labels.lblVersao->setText(Text(texts, 72));
    labels.lblCriado->setText(Text(texts, 73));
    labels.lblSite->setText(Text(texts, 74));
    labels.lblAboutDesc->setText(Text(texts, 75));
    labels.lblDesc->setText(Text(texts, 76));
}

std::string LanguageSelector::DefaultFolder() {
    // With no known program folder, the current working folder is searched for languages.
    return ui::ProgramFolder().value_or(".");
}

LanguageSelector::LanguageSelector(frmMain& window, std::string programFolder)
    : QObject(&window), window_(window), programFolder_(std::move(programFolder)) {
    // Every change of the index, including the one ChooseLanguage makes, reaches selectionChanged
    // and loads that language.
    connect(window_.pages().program->cboIdioma, &QComboBox::currentIndexChanged, this,
            &LanguageSelector::selectionChanged);
}

void LanguageSelector::ListLanguages() {
    QComboBox* list = window_.pages().program->cboIdioma;
    for (const std::string& name : persist::ListLanguageNames(programFolder_)) {
        {
            // A list takes its first entry as selected; listing selects none.
            const QSignalBlocker quiet(list);
            // Both the add and the reset to no selection happen under the blocker, so listing
            // loads no language.
            list->addItem(QString::fromStdString(name));
            list->setCurrentIndex(-1);
        }
        // A long listing must not freeze the window.
        QCoreApplication::processEvents();
    }
}

persist::LanguageChoice LanguageSelector::ChooseLanguage() {
    QComboBox* list = window_.pages().program->cboIdioma;
    // The last argument tells the choice whether any language was listed at all.
    persist::LanguageChoice choice =
        persist::ChooseStartupLanguage(programFolder_, language_, list->count() > 0);
    // Only Select changes the language. The list was left with no selection by ListLanguages, so
    // setting the index emits the change, and selectionChanged loads and applies the file.
    if (choice.outcome == persist::LanguageChoice::Outcome::Select) {
        language_ = choice.name;
        list->setCurrentIndex(list->findText(QString::fromStdString(choice.name)));
    }
    return choice;
}

void LanguageSelector::LoadChosenLanguage() {
    // A missing or short file is no failure here: what was read applies.
    (void)persist::LoadLanguage(persist::LanguageFile(programFolder_, language_),
                                window_.languageStrings());
    // The texts are applied whatever the load returned.
    ApplyLanguage();
}

void LanguageSelector::ApplyLanguage() {
    // Passes the registered extra setters along, so menus and tray texts follow the window's.
    app::ApplyLanguage(window_, extras_);
}

void LanguageSelector::selectionChanged(int index) {
    if (index < 0) {
        // An index of -1 means no entry is selected and loads nothing.
        return;
    }
    const std::string name = window_.pages().program->cboIdioma->itemText(index).toStdString();
    const std::string file = persist::LanguageFile(programFolder_, name);
    // A file removed since the listing changes nothing, although the list
    // shows the new name.
    if (!persist::FileExists(file)) {
        return;
    }
    // language_ changes only once the file is known to exist. The configuration therefore keeps
    // the last language that could be loaded.
    language_ = name;
    (void)persist::LoadLanguage(file, window_.languageStrings());
    ApplyLanguage();
}

} // namespace tavrel::app
