#include "app/pages/program_page.h"

namespace tavrel::app {

ProgramPage::ProgramPage(const persist::LanguageStrings& texts, QWidget* parent)
    : OptionPage(QStringLiteral("Opções"), 2535, texts, parent) {
    lblIdioma = addLabel(QStringLiteral("Escolha o idioma:"), 0, 38);
    cboIdioma = new QComboBox(this);
    cboIdioma->setGeometry(130, 35, 160, 22);
    lblTema = addLabel(QStringLiteral("Escolha o tema:"), 0, 66);
    cboTema = new QComboBox(this);
    cboTema->setGeometry(130, 63, 160, 22);
    cboTema->addItem(QStringLiteral("Default"));
    startWithSession = MakeCheckOption(
        QStringLiteral("Iniciar o Tavrel Screenshot ao carregar o Windows"), 0, 100, this);
    startInTray =
        MakeCheckOption(QStringLiteral("Iniciar diretamente na bandeja do sistema"), 0, 124, this);
}

} // namespace tavrel::app
