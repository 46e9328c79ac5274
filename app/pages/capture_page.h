#pragma once

#include "app/pages/check_option.h"
#include "app/pages/option_page.h"
#include "app/pages/small_button.h"
#include "ui/widgets/text_field.h"

#include <QComboBox>
#include <cstdint>

namespace tavrel::app {

// Page 1: naming, format and quality, automatic capture, sound.
class CapturePage : public OptionPage {
    Q_OBJECT
  public:
    CapturePage(const persist::LanguageStrings& texts, std::int16_t& captureCounter,
                QWidget* parent);

    QLabel* lblNomenclatura;
    ui::TextField* txtNome;
    QLabel* lblInicio;
    ui::TextField* txtInicio;
    CheckOption data; // chkData, lblCheckBox(0)
    QLabel* lblFormato;
    QComboBox* cboFormato;
    QLabel* lblQuali;
    ui::TextField* txtQualidade;
    SmallButton minus;       // imgPeq(1), lblPeq(1)
    SmallButton plus;        // imgPeq(2), lblPeq(2)
    CheckOption autoCapture; // chkAuto, lblCheckBox(1)
    ui::TextField* txtSeg;
    QLabel* lblSeg;
    CheckOption activeWindow; // chkAtiva, lblCheckBox(2)
    QLabel* lblMonitors;
    QComboBox* cboMonitors; // entry i is capture::MonitorChoice i
    CheckOption beep;       // chkBeep, lblCheckBox(3)
    CheckOption clipboard;
    CheckOption pointer;

    // Enables the quality box exactly while the format is "JPG".
    void VerificarQuali();

  private:
    void qualityChanged();
    void qualityLeft();
    void stepQuality(int step);
    void startNumberChanged();

    std::int16_t& captureCounter_;
};

} // namespace tavrel::app
