#pragma once

#include "app/pages/check_option.h"
#include "app/pages/option_page.h"
#include "capture/option_lists.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>

namespace tavrel::app {

// Page 2: how captures are resized and which kinds of capture are.
class ResizePage : public OptionPage {
    Q_OBJECT
  public:
    ResizePage(const persist::LanguageStrings& texts, QWidget* parent);

    RadioOption absolute; // optAbs, lblCheckBox(7)
    QLabel* lblLargura;
    ui::TextField* txtLargura;
    QLabel* lblAltura;
    ui::TextField* txtAltura;
    QLabel* lblTamanho;
    QComboBox* cboTamanho;
    RadioOption relative; // optRel, lblCheckBox(8)
    QLabel* lblPerc;
    ui::TextField* txtPerc;
    QLabel* lblFilter;
    QComboBox* cboFilter;
    QLabel* lblOpcoesRedim;
    CheckOption standard; // chkCapPadrao, lblCheckBox(4)
    CheckOption region;   // chkCapReg, lblCheckBox(5)
    CheckOption item;     // chkCapItem, lblCheckBox(6)

    // Enables the absolute or the relative size controls.
    void VerificarOptions();
    // Takes the resampling mode from the filter list.
    void VerificarFilter();
    capture::InterpolationMode interpolationMode() const { return interpolationMode_; }

  private:
    void presetChosen();
    void sizeLeft(ui::TextField* field, bool isWidth);

    capture::InterpolationMode interpolationMode_ = capture::InterpolationMode::Unset;
};

} // namespace tavrel::app
