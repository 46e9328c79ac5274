/*
 * Builds the capture options page in pixel geometry and ties its quality and start-number boxes to
 * the rules in capture. The controls are public members that the rest of the window reads and
 * sets. The constructor first fills them with defaults (name "Screenshot#", start 0, quality 80, 5
 * seconds) and only then connects the handlers. The start number is written through a reference to
 * a counter held by the caller, so that counter must outlive the page.
 */
#include "app/pages/capture_page.h"

#include "capture/option_lists.h"
#include "capture/option_rules.h"

namespace tavrel::app {

CapturePage::CapturePage(const persist::LanguageStrings& texts, std::int16_t& captureCounter,
                         QWidget* parent)
    : OptionPage(QStringLiteral("Opções de captura"), 3975, texts, parent),
      captureCounter_(captureCounter) {
    lblNomenclatura = addLabel(QStringLiteral("Nomenclatura:"), 0, 34);
    txtNome = new ui::TextField(this);
    txtNome->setGeometry(90, 31, 150, 22);
    txtNome->setText(QStringLiteral("Screenshot#"));
    lblInicio = addLabel(QStringLiteral("Início em:"), 252, 34);
    txtInicio = new ui::TextField(this);
    txtInicio->setGeometry(315, 31, 60, 22);
    txtInicio->setText(QStringLiteral("0"));
    data = MakeCheckOption(QStringLiteral("Inserir data e hora"), 0, 62, this);
    lblFormato = addLabel(QStringLiteral("Formato:"), 0, 86);
    cboFormato = new QComboBox(this);
    // The list follows the order of capture::kFormats. VerificarQuali compares the shown text with
    // "JPG", so that entry must read exactly that.
    for (const auto format : capture::kFormats) {
        cboFormato->addItem(
            QString::fromUtf8(format.data(), static_cast<qsizetype>(format.size())));
    }
    cboFormato->setGeometry(90, 83, 70, 22);
    lblQuali = addLabel(QStringLiteral("Qualidade da imagem:"), 175, 86);
    txtQualidade = new ui::TextField(this);
    txtQualidade->setGeometry(300, 83, 40, 22);
    txtQualidade->setText(QStringLiteral("80"));
    minus = MakeSmallButton(QStringLiteral("-"), 344, 83, this);
    plus = MakeSmallButton(QStringLiteral("+"), 366, 83, this);
    autoCapture = MakeCheckOption(QStringLiteral("Capturar automaticamente a cada"), 0, 116, this);
    txtSeg = new ui::TextField(this);
    // The seconds box sits 6 pixels right of the auto-capture caption, whose width adjustSize
    // sets, so it moves with the caption's length. The "segundos" label follows the box the same
    // way. The box starts disabled, and nothing in this file enables it.
    txtSeg->setGeometry(autoCapture.caption->geometry().right() + 6, 112, 40, 22);
    txtSeg->setText(QStringLiteral("5"));
    txtSeg->setEnabled(false);
    lblSeg = addLabel(QStringLiteral("segundos"), txtSeg->geometry().right() + 6, 116);
    activeWindow = MakeCheckOption(QStringLiteral("Capturar apenas janela ativa"), 0, 142, this);
    lblMonitors = addLabel(QStringLiteral("Captura padrão de:"), 0, 168);
    cboMonitors = new QComboBox(this);
    // In the order of capture::MonitorChoice: an entry's index is its value.
    cboMonitors->addItems({QStringLiteral("monitor principal"),
                           QStringLiteral("monitor sob o ponteiro"),
                           QStringLiteral("todos os monitores")});
    cboMonitors->setGeometry(175, 165, 200, 22);
    beep = MakeCheckOption(QStringLiteral("Tocar som ao capturar"), 0, 196, this);
    clipboard =
        MakeCheckOption(QStringLiteral("Copiar para a área de transferência"), 0, 220, this);
    pointer = MakeCheckOption(QStringLiteral("Mostrar o ponteiro"), 0, 244, this);

    // The handlers are connected after the defaults are set, so the initial texts pass through
    // none of the rules. VerificarQuali is not run here, so until the format changes or a caller
    // runs it, the quality controls keep their default enabled state.
    connect(cboFormato, &QComboBox::currentIndexChanged, this, &CapturePage::VerificarQuali);
    connect(txtQualidade, &QLineEdit::textChanged, this, &CapturePage::qualityChanged);
    connect(txtQualidade, &ui::TextField::focusLost, this, &CapturePage::qualityLeft);
    connect(minus.caption, &ui::CaptionLabel::clicked, this, [this] { stepQuality(-1); });
    connect(plus.caption, &ui::CaptionLabel::clicked, this, [this] { stepQuality(+1); });
    connect(txtInicio, &QLineEdit::textChanged, this, &CapturePage::startNumberChanged);
}

void CapturePage::VerificarQuali() {
    // This is an exact, case-sensitive comparison with the displayed item text.
    const bool jpeg = cboFormato->currentText() == QLatin1String("JPG");
    txtQualidade->setEnabled(jpeg);
    lblQuali->setEnabled(jpeg);
    minus.caption->setEnabled(jpeg);
    plus.caption->setEnabled(jpeg);
}

void CapturePage::qualityChanged() {
    // The typing rule runs on every keystroke, and the stricter leave rule runs only when focus
    // goes.
    applyCorrection(txtQualidade, capture::QualityWhileTyping(txtQualidade->text().toStdString()));
}

void CapturePage::qualityLeft() {
    applyCorrection(txtQualidade, capture::QualityOnLeave(txtQualidade->text().toStdString()));
}

void CapturePage::stepQuality(int step) {
    // Checked here as well as by disabling the captions, so a step never changes the quality while
    // the format is not JPG.
    if (!txtQualidade->isEnabled()) {
        return;
    }
    // QualityStep returns no text when there is nothing to change, and the box is then left as it
    // is.
    if (const auto text = capture::QualityStep(txtQualidade->text().toStdString(), step)) {
        txtQualidade->setText(QString::fromStdString(*text));
    }
}

void CapturePage::startNumberChanged() {
    const auto result = capture::StartNumberChanged(txtInicio->text().toStdString());
    if (result.newText) {
        // Runs this handler again on the corrected text.
        txtInicio->setText(QString::fromStdString(*result.newText));
        return;
    }
    // Reached only when the text needed no correction, so the counter only ever takes a value from
    // accepted text.
    captureCounter_ = result.counter;
}

} // namespace tavrel::app
