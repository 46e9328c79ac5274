/*
 * Builds the resize page: an absolute size (width, height and a preset list) or a relative
 * percentage, a resampling filter, and the kinds of capture the resize applies to. Signals tie the
 * controls together. The radio buttons and their captions enable one group of fields. A preset
 * copies its two sides into width and height. The filter list sets the interpolation mode the page
 * keeps. The percent and size fields pass their text through the capture rules and apply the
 * correction those rules return.
 */
#include "app/pages/resize_page.h"

#include "capture/option_rules.h"

namespace tavrel::app {
namespace {

// Adds the entries in array order; a string_view need not end in a null, so its data and size are
// passed together.
template <std::size_t N>
void Fill(QComboBox* list, const std::array<std::string_view, N>& entries) {
    for (const auto entry : entries) {
        list->addItem(QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size())));
    }
}

} // namespace

ResizePage::ResizePage(const persist::LanguageStrings& texts, QWidget* parent)
    : OptionPage(QStringLiteral("Redimensionamento"), 2775, texts, parent) {
    absolute = MakeRadioOption(QStringLiteral("Absoluta"), 0, 34, this);
    lblLargura = addLabel(QStringLiteral("Largura:"), 18, 56);
    txtLargura = new ui::TextField(this);
    txtLargura->setGeometry(70, 53, 55, 22);
    txtLargura->setText(QStringLiteral("1024"));
    lblAltura = addLabel(QStringLiteral("Altura:"), 135, 56);
    txtAltura = new ui::TextField(this);
    txtAltura->setGeometry(180, 53, 55, 22);
    txtAltura->setText(QStringLiteral("600"));
    lblTamanho = addLabel(QStringLiteral("Tamanho pré-definido:"), 18, 83);
    cboTamanho = new QComboBox(this);
    cboTamanho->setGeometry(140, 80, 95, 22);
    relative = MakeRadioOption(QStringLiteral("Relativa"), 0, 112, this);
    lblPerc = addLabel(QStringLiteral("%:"), 18, 134);
    txtPerc = new ui::TextField(this);
    txtPerc->setGeometry(70, 131, 55, 22);
    txtPerc->setText(QStringLiteral("100"));

    lblFilter = addLabel(QStringLiteral("Filtragem:"), 255, 34);
    cboFilter = new QComboBox(this);
    cboFilter->setGeometry(255, 52, 130, 22);
    // Two lines of the window's font, which stands higher than the font the
    // window was first drawn for.
    lblOpcoesRedim =
        addLabel(QStringLiteral("Aplicar opções de redimensionamento para:"), 255, 80, 135, 34);
    standard = MakeCheckOption(QStringLiteral("Captura padrão"), 255, 114, this);
    region = MakeCheckOption(QStringLiteral("Captura de região"), 255, 136, this);
    item = MakeCheckOption(QStringLiteral("Captura de item"), 255, 158, this);
    // Of the three capture kinds, only the standard capture's box is given a value here.
    standard.box->setValue(1);

    // toggled fires both for the button that turns off and for the one that turns on, so a switch
    // runs VerificarOptions twice; it reads only absolute's state, so both runs agree.
    connect(absolute.button, &QRadioButton::toggled, this, &ResizePage::VerificarOptions);
    connect(relative.button, &QRadioButton::toggled, this, &ResizePage::VerificarOptions);
    // Choosing a caption selects its button and runs the rule even when the
    // button was selected already.
    connect(absolute.caption, &ui::CaptionLabel::clicked, this, [this] {
        absolute.button->setChecked(true);
        VerificarOptions();
    });
    connect(relative.caption, &ui::CaptionLabel::clicked, this, [this] {
        relative.button->setChecked(true);
        VerificarOptions();
    });
    // This also fires while the list is filled below: adding the first preset makes it current,
    // and setCurrentText then makes 1024x768 current. Each time SplitPreset accepts the preset,
    // the width and height set above are overwritten.
    connect(cboTamanho, &QComboBox::currentIndexChanged, this, &ResizePage::presetChosen);
    // The user may pick the size that is selected already, to take back the
    // preset after typing a size by hand; the list's index does not change.
    connect(cboTamanho, &QComboBox::activated, this, &ResizePage::presetChosen);
    connect(cboFilter, &QComboBox::currentIndexChanged, this, &ResizePage::VerificarFilter);
    // A correction's new text emits textChanged again, so the typing rule runs once more on the
    // corrected text.
    connect(txtPerc, &QLineEdit::textChanged, this, [this] {
        applyCorrection(txtPerc, capture::PercentWhileTyping(txtPerc->text().toStdString()));
    });
    connect(txtPerc, &ui::TextField::focusLost, this, [this] {
        applyCorrection(txtPerc, capture::PercentOnLeave(txtPerc->text().toStdString()));
    });
    // Width and height are checked only when their field loses focus. The rule also gets the
    // preset that is shown, and isWidth tells it which side the field holds.
    connect(txtLargura, &ui::TextField::focusLost, this, [this] { sizeLeft(txtLargura, true); });
    connect(txtAltura, &ui::TextField::focusLost, this, [this] { sizeLeft(txtAltura, false); });

    Fill(cboTamanho, capture::kPresetSizes);
    Fill(cboFilter, capture::kFilters);
    cboTamanho->setCurrentText(QStringLiteral("1024x768"));
    // This selection fires VerificarFilter, so interpolationMode_ leaves Unset here when
    // InterpolationModeFor knows this name.
    cboFilter->setCurrentText(QStringLiteral("Bilinear +"));
    absolute.button->setChecked(true);
    // The direct call sets the enabled states whether or not setChecked changed the button and
    // emitted toggled.
    VerificarOptions();
}

void ResizePage::VerificarOptions() {
    const bool isAbsolute = absolute.button->isChecked();
    // The widgets are cast to QWidget* so that a single initializer list can hold text fields, the
    // list and labels.
    for (QWidget* w : {static_cast<QWidget*>(txtLargura), static_cast<QWidget*>(txtAltura),
                       static_cast<QWidget*>(cboTamanho), static_cast<QWidget*>(lblLargura),
                       static_cast<QWidget*>(lblAltura), static_cast<QWidget*>(lblTamanho)}) {
        w->setEnabled(isAbsolute);
    }
    txtPerc->setEnabled(!isAbsolute);
    lblPerc->setEnabled(!isAbsolute);
}

void ResizePage::VerificarFilter() {
    // A filter name with no mode keeps the previous mode; until a known name is chosen, the mode
    // stays Unset.
    if (const auto mode = capture::InterpolationModeFor(cboFilter->currentText().toStdString())) {
        interpolationMode_ = *mode;
    }
}

void ResizePage::presetChosen() {
    // A preset that does not split leaves both fields as they are.
    if (const auto sides = capture::SplitPreset(cboTamanho->currentText().toStdString())) {
        txtLargura->setText(QString::fromStdString(sides->first));
        txtAltura->setText(QString::fromStdString(sides->second));
    }
}

void ResizePage::sizeLeft(ui::TextField* field, bool isWidth) {
    // The correction is applied to the field that lost focus only.
    applyCorrection(field, capture::SizeOnLeave(field->text().toStdString(),
                                                cboTamanho->currentText().toStdString(), isWidth));
}

} // namespace tavrel::app
