/*
 * Builds and shows the about dialog. The constructor makes a fixed-size window whose sizes are
 * given in twips, and places pairs of a caption and a value with AddLabel. It then calls Load,
 * which writes the real version, applies the loaded language's captions and lets FitDescription
 * grow the description and the window to fit. paintEvent draws the background, a dividing line and
 * the icon behind the labels. ShowAbout builds a new dialog on each call and runs it modally.
 */
#include "app/about_window.h"

#include "app/language_binding.h"
#include "app/program_icon.h"
#include "persist/language_strings.h"
#include "ui/program_info.h"
#include "ui/twips.h"
#include "ui/widgets/colour_value.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/placement.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

namespace tavrel::app {

namespace {

// The design's outer size; the client area is given the whole of it so that
// the lowest label (down to 2715 twips) fits whatever frame the window
// manager adds.
constexpr int kWidthTwips = 6735;
constexpr int kHeightTwips = 2805;
constexpr std::int32_t kTitleColour = 0x00AC9475;
constexpr int kIconSize = 40;
constexpr int kDescriptionHeightTwips = 915;
constexpr int kBottomMarginTwips = 90;

const QString kAuthor = QStringLiteral("Tavrel Screenshot team");
const QString kWebAddress = QStringLiteral("https://tavrel.example/screenshot");

// Every label is a child of window, so Qt deletes it along with the dialog. The caption flag picks
// both the font variant and the alignment: captions are right-aligned so they end next to the
// value column, which starts at 2040 twips.
QLabel* AddLabel(QWidget* window, const char* name, const QString& text, int left, int top,
                 int width, int height, bool caption) {
    auto* label = new QLabel(text, window);
    label->setObjectName(QString::fromLatin1(name));
    ui::PlaceTwips(label, left, top, width, height);
    label->setFont(ui::DesignFont(9, caption));
    label->setAlignment(caption ? Qt::AlignRight | Qt::AlignTop : Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// This text replaces the "1.0 beta" placeholder that the constructor puts in lblVerVal.
QString AboutVersionText() {
    return QString::fromStdString(ui::VersionText(ui::ProgramVersion())) + QStringLiteral(" beta");
}

frmAbout::frmAbout(const persist::LanguageStrings& texts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Sobre o Tavrel Screenshot"));
    setWindowIcon(ProgramIcon());
    // This is only the design size. FitDescription may later make the window taller, but it never
    // makes it narrower.
    setFixedSize(ui::TwipsToPixels(kWidthTwips), ui::TwipsToPixels(kHeightTwips));
    setSizeGripEnabled(false);

    lblDiretorio = AddLabel(this, "lblDiretorio", QStringLiteral("Tavrel Screenshot"), 960, 240,
                            3255, 315, false);
    // The title overrides the 9-point font that AddLabel gave it.
    lblDiretorio->setFont(ui::DesignFont(14.25, true));
    // The palette is copied, changed and set back, so only the text colour differs from the
    // label's inherited palette.
    QPalette titlePalette = lblDiretorio->palette();
    titlePalette.setColor(QPalette::WindowText, ui::ColourFromValue(kTitleColour));
    lblDiretorio->setPalette(titlePalette);

    lblVersao = AddLabel(this, "lblVersao", QStringLiteral("Versão:"), 840, 900, 1095, 195, true);
    lblVerVal =
        AddLabel(this, "lblVerVal", QStringLiteral("1.0 beta"), 2040, 900, 3435, 195, false);
    lblCriado =
        AddLabel(this, "lblCriado", QStringLiteral("Criado por:"), 840, 1140, 1095, 195, true);
    Label6 = AddLabel(this, "Label6", kAuthor, 2040, 1140, 3435, 195, false);
    lblSite = AddLabel(this, "lblSite", QStringLiteral("Website:"), 840, 1380, 1095, 195, true);
    Label7 = AddLabel(this, "Label7", kWebAddress, 2040, 1380, 3435, 195, false);
    lblAboutDesc =
        AddLabel(this, "lblAboutDesc", QStringLiteral("Descrição:"), 840, 1800, 1095, 195, true);
    lblDesc = AddLabel(this, "lblDesc",
                       QStringLiteral("Com o Tavrel Screenshot é possível capturar imagens de "
                                      "janelas e jogos pressionando apenas uma tecla. Suporta "
                                      "diversos formatos de imagem e redimensionamento automático"),
                       2040, 1800, 3855, kDescriptionHeightTwips, false);
    // Word wrap has to be on before FitDescription runs; otherwise heightForWidth would not report
    // a wrapped height.
    lblDesc->setWordWrap(true);

    // Load writes into the labels, so it must come after all of them have been created.
    Load(texts);
}

void frmAbout::Load(const persist::LanguageStrings& texts) {
    lblVerVal->setText(AboutVersionText());
    // Passing the window itself lets the language texts replace the window title as well as the
    // captions and the description.
    ApplyAboutLanguage({this, lblVersao, lblCriado, lblSite, lblAboutDesc, lblDesc}, texts);
    // This runs after the language texts are applied, because the description's length, and so its
    // height, depends on the language.
    FitDescription();
}

// The design's box holds four lines of the description; a language whose
// description needs more makes the box and the window taller rather than
// cutting the text off.
void frmAbout::FitDescription() {
    const int designHeight = ui::TwipsToPixels(kDescriptionHeightTwips);
    // With word wrap on, this is the height the text needs at the label's fixed width.
    const int needed = lblDesc->heightForWidth(lblDesc->width());
    lblDesc->resize(lblDesc->width(), std::max(designHeight, needed));
    // geometry().bottom() is the label's last pixel row, so adding 1 gives the first row below it.
    // In twips, the design gives 1800 + 915 + 90 = 2805, which is exactly kHeightTwips, so an
    // unchanged description leaves the window at its design size.
    const int bottom = lblDesc->geometry().bottom() + 1 + ui::TwipsToPixels(kBottomMarginTwips);
    // The height never drops below the design height, so a short description in some language does
    // not shrink the window.
    setFixedSize(width(), std::max(ui::TwipsToPixels(kHeightTwips), bottom));
}

void frmAbout::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    // The gradient runs from the top of the window to its bottom.
    QLinearGradient wash(0, 0, 0, height());
    wash.setColorAt(0, QColor(0xfb, 0xfc, 0xfe));
    wash.setColorAt(1, QColor(0xe3, 0xe9, 0xf1));
    painter.fillRect(rect(), wash);
    // A band behind the product's name, and the program's icon beside it.
    const int band = ui::TwipsToPixels(720);
    painter.fillRect(0, band, width(), 1, QColor(0xc4, 0xcf, 0xdc));
    const QPixmap icon = ProgramIcon().pixmap(kIconSize, kIconSize);
    // The icon is centred in the 960-twip strip to the left of the title, which starts at 960, and
    // centred vertically within the band above the line.
    painter.drawPixmap((ui::TwipsToPixels(960) - kIconSize) / 2, (band - kIconSize) / 2, icon);
}

void ShowAbout(QWidget* parent, const persist::LanguageStrings& texts) {
    // The dialog lives on the stack and exec blocks until it closes, so the next call builds and
    // loads a new one.
    frmAbout about(texts, parent);
    about.exec();
}

} // namespace tavrel::app
