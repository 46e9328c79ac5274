/*
 * Loads a theme's pictures and colours and puts them on the main window's controls. ThemeTargetsOf
 * gathers the window's labels, image controls and check boxes into a ThemeTargets.
 * persist::LoadThemeFile hands each theme line to a SlotFiller, which stores it through the
 * subscript operators of ThemePictures and ThemeColours. VerificarTema tries the selected theme,
 * then the default, and applies only the selected one. Every helper that touches a control skips a
 * null pointer.
 */
#include "app/window_theme.h"

#include "app/frm_main.h"
#include "app/page_buttons.h"
#include "app/picture_file.h"
#include "ui/program_info.h"
#include "ui/widgets/colour_value.h"

#include <QLabel>
#include <QPalette>

namespace tavrel::app {

namespace {

using persist::PictureGroup;
using persist::PictureSlot;
using persist::ThemeColour;

// The design's colours (0x00BBGGRR).
constexpr std::int32_t kDesignTitle = 0x00483C2B;
constexpr std::int32_t kDesignButtonText = 0x00615038;
constexpr std::int32_t kDesignStatus = 0x00404040;
constexpr std::int32_t kDesignCheckBack = 0x0086715B;
constexpr std::int32_t kDesignWindowBack = 0x00968270;

// Sets WindowText, the role QLabel draws its text with, in the active and inactive groups.
// ui::ColourFromValue turns the 0x00BBGGRR value into a colour. A null label is ignored.
void SetTextColour(QLabel* label, std::int32_t value) {
    if (label == nullptr) {
        return;
    }
    QPalette palette = label->palette();
    // The disabled group keeps the toolkit's greyed text, as a disabled
    // caption shows whatever its colour.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, ui::ColourFromValue(value));
    }
    label->setPalette(palette);
}

// Without setAutoFillBackground a child widget does not paint its Window brush, so the colour or
// picture would not show. A pixmap brush, as Apply gives the window, is drawn tiled.
void SetBackground(QWidget* widget, const QBrush& brush) {
    if (widget == nullptr) {
        return;
    }
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, brush);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

template <std::size_t N>
void SetTextColours(const std::array<QLabel*, N>& labels, std::int32_t value) {
    for (QLabel* label : labels) {
        SetTextColour(label, value);
    }
}

// Receives the lines of a theme file into the window's slots and colours.
class SlotFiller : public persist::ThemeReceiver {
  public:
    SlotFiller(ThemePictures& pictures, ThemeColours& colours)
        : pictures_(pictures), colours_(colours) {}

    // An unreadable file yields a null image. The slot then keeps its earlier picture, and false
    // tells the loader that this line failed.
    bool loadPicture(PictureSlot slot, const std::filesystem::path& file) override {
        QImage image = ReadPictureFile(QString::fromStdString(file.string()));
        if (image.isNull()) {
            return false;
        }
        pictures_[slot] = QPixmap::fromImage(std::move(image));
        return true;
    }
    void setColour(ThemeColour colour, std::int32_t value) override { colours_[colour] = value; }

  private:
    ThemePictures& pictures_;
    ThemeColours& colours_;
};

} // namespace

// Background and Line ignore the index, while the array groups check it with at(). For example,
// MainBtn index 8 throws std::out_of_range, because that array holds 0 to 7. The fields hold 18
// pictures (1+1+8+2+2+4), which with the 5 colours makes 23.
QPixmap& ThemePictures::operator[](PictureSlot slot) {
    const auto index = static_cast<std::size_t>(slot.index);
    switch (slot.group) {
    case PictureGroup::Background:
        return picBackground;
    case PictureGroup::Line:
        return picLine;
    case PictureGroup::MainBtn:
        return picMainBtn.at(index);
    case PictureGroup::Act:
        return picAct.at(index);
    case PictureGroup::Peq:
        return picPeq.at(index);
    case PictureGroup::Other:
        break;
    }
    // Other leaves the switch so that each path returns a reference; a group outside the
    // enumerators also lands on picOther.
    return picOther.at(index);
}

std::int32_t& ThemeColours::operator[](ThemeColour colour) {
    switch (colour) {
    case ThemeColour::Text:
        return colorText;
    case ThemeColour::ButtonText:
        return colorButtonText;
    case ThemeColour::Status:
        return colorStatus;
    case ThemeColour::Title:
        return colorTitle;
    case ThemeColour::CheckBack:
        break;
    }
    return colorCheckBack;
}

// When ui::ProgramFolder has no value, the path is relative to the working directory: "./theme".
std::filesystem::path ProgramThemeFolder() {
    return ui::ProgramFolder().value_or(".") + "/theme";
}

// The separator and title of page i go to imgLine[i] and titles[i], in the order pages() lists
// them. The fixed counts 4, 3, 3 and 2 are the sizes of the arrays they fill.
ThemeTargets ThemeTargetsOf(frmMain& window) {
    ThemeTargets targets;
    targets.window = &window;
    OptionPages& pages = window.pages();
    const auto panels = pages.pages();
    for (std::size_t i = 0; i < panels.size(); ++i) {
        targets.imgLine[i] = panels[i]->separator();
        targets.titles[i] = panels[i]->titleLabel();
    }
    for (std::size_t i = 0; i < 4; ++i) {
        targets.imgMainBtn[i] = window.pageButtons().imgMainBtn[i];
        targets.lblMain[i] = window.pageButtons().lblMain[i];
    }
    for (std::size_t i = 0; i < 3; ++i) {
        targets.imgAct[i] = window.actionButtons().imgAct[i];
        targets.lblBtn[i] = window.actionButtons().lblBtn[i];
    }
    // The order browse, minus, plus makes imgPeq[i] and lblPeq[i] belong to the same button.
    const std::array<SmallButton*, 3> small = {&pages.general->browse, &pages.capture->minus,
                                               &pages.capture->plus};
    for (std::size_t i = 0; i < small.size(); ++i) {
        targets.imgPeq[i] = small[i]->image;
        targets.lblPeq[i] = small[i]->caption;
    }
    for (std::size_t i = 0; i < 2; ++i) {
        targets.imgOther[i] = window.helpMenu().imgOther[i];
    }
    targets.lblStats = window.helpMenu().lblStats;

    const GeneralPage& general = *pages.general;
    const CapturePage& capture = *pages.capture;
    const ResizePage& resize = *pages.resize;
    const ProgramPage& program = *pages.program;
    targets.optionLabels = {
        general.lblDestino,
        general.lblTecla,
        general.lblCapPadrao,
        general.lblCapReg,
        general.lblCapItem,
        capture.data.caption,
        capture.autoCapture.caption,
        capture.activeWindow.caption,
        capture.beep.caption,
        resize.standard.caption,
        resize.region.caption,
        resize.item.caption,
        resize.absolute.caption,
        resize.relative.caption,
        capture.lblNomenclatura,
        capture.lblInicio,
        capture.lblFormato,
        capture.lblQuali,
        capture.lblSeg,
        resize.lblLargura,
        resize.lblAltura,
        resize.lblPerc,
        resize.lblTamanho,
        resize.lblFilter,
        resize.lblOpcoesRedim,
        program.lblIdioma,
        program.lblTema,
        program.startWithSession.caption,
        program.startInTray.caption,
        capture.lblMonitors,
        capture.clipboard.caption,
        capture.pointer.caption,
        program.notifyHidden.caption,
    };
    // The two resize scale choices are option buttons (.button); every other entry is a check box.
    targets.checkBoxes = {
        capture.data.box,        capture.autoCapture.box,
        capture.beep.box,        capture.activeWindow.box,
        resize.standard.box,     resize.region.box,
        resize.item.box,         resize.absolute.button,
        resize.relative.button,  program.startWithSession.box,
        program.startInTray.box, capture.clipboard.box,
        capture.pointer.box,     program.notifyHidden.box,
    };
    return targets;
}

void ShowPicture(QLabel* image, const QPixmap& picture) {
    if (image == nullptr) {
        return;
    }
    image->setFrameShape(QFrame::NoFrame);
    image->setPixmap(picture);
}

// Covers fewer controls than Apply. No pictures are shown, and the option and small-button
// captions keep their current colours.
void ApplyDesignColours(const ThemeTargets& targets) {
    SetBackground(targets.window, ui::ColourFromValue(kDesignWindowBack));
    SetTextColours(targets.titles, kDesignTitle);
    SetTextColours(targets.lblMain, kDesignButtonText);
    SetTextColours(targets.lblBtn, kDesignButtonText);
    SetTextColour(targets.lblStats, kDesignStatus);
    for (QWidget* box : targets.checkBoxes) {
        SetBackground(box, ui::ColourFromValue(kDesignCheckBack));
    }
}

WindowTheme::WindowTheme(std::filesystem::path themeFolder) : folder_(std::move(themeFolder)) {}

// The filler writes straight into pictures_ and colours_ as each line arrives.
bool WindowTheme::CarregarTema(const QString& name) {
    SlotFiller filler(pictures_, colours_);
    return persist::LoadThemeFile(folder_, name.toStdString(), filler);
}

// The default theme is only loaded, never applied. When both loads fail, nothing is applied and
// themeLoaded_ keeps its value.
void WindowTheme::VerificarTema(const QString& selected, const ThemeTargets& targets) {
    if (CarregarTema(selected)) {
        Apply(targets);
        themeLoaded_ = true;
    } else if (CarregarTema(QString::fromUtf8(persist::kDefaultThemeName))) {
        // The window keeps its design look; the slots serve the hover pictures.
        themeLoaded_ = true;
    }
}

// Only the normal pictures go on screen: picMainBtn 0 to 3, picAct[0] and picPeq[0] on every image
// of their kind, and picOther 0 and 1. The hover pictures stay in the slots and are read through
// pictures().
void WindowTheme::Apply(const ThemeTargets& targets) const {
    for (QLabel* line : targets.imgLine) {
        ShowPicture(line, pictures_.picLine);
    }
    SetBackground(targets.window, QBrush(pictures_.picBackground));
    for (std::size_t i = 0; i < 4; ++i) {
        ShowPicture(targets.imgMainBtn[i], pictures_.picMainBtn[i]);
    }
    SetTextColours(targets.lblMain, colours_.colorButtonText);
    for (QLabel* image : targets.imgAct) {
        ShowPicture(image, pictures_.picAct[0]);
    }
    SetTextColours(targets.lblBtn, colours_.colorButtonText);
    for (QLabel* image : targets.imgPeq) {
        ShowPicture(image, pictures_.picPeq[0]);
    }
    SetTextColours(targets.lblPeq, colours_.colorButtonText);
    for (std::size_t i = 0; i < 2; ++i) {
        ShowPicture(targets.imgOther[i], pictures_.picOther[i]);
    }
    SetTextColour(targets.lblStats, colours_.colorStatus);
    SetTextColours(targets.titles, colours_.colorTitle);
    for (QLabel* label : targets.optionLabels) {
        SetTextColour(label, colours_.colorText);
    }
    for (QWidget* box : targets.checkBoxes) {
        SetBackground(box, ui::ColourFromValue(colours_.colorCheckBack));
    }
}

} // namespace tavrel::app
