/*
 * Builds the program page: the language and theme lists and three check options about how the
 * program starts and gives notices. ListThemes fills the theme list from the theme folder. A
 * change of the theme selection shows a restart notice only once watchStartup has been handed a
 * flag and that flag is true, so filling the list and applying the saved configuration stay
 * silent.
 */
#include "app/pages/program_page.h"

#include "capture/settings.h"
#include "persist/language_strings.h"
#include "persist/theme_file.h"
#include "ui/widgets/message_box.h"

namespace tavrel::app {

namespace {
// The language line of the notice after a theme choice.
constexpr int kThemeRestartNotice = 66;
} // namespace

ProgramPage::ProgramPage(const persist::LanguageStrings& texts, QWidget* parent)
    : OptionPage(QStringLiteral("Opções"), 2895, texts, parent) {
    lblIdioma = addLabel(QStringLiteral("Escolha o idioma:"), 0, 38);
    cboIdioma = new QComboBox(this);
    cboIdioma->setGeometry(130, 35, 160, 22);
    lblTema = addLabel(QStringLiteral("Escolha o tema:"), 0, 66);
    cboTema = new QComboBox(this);
    cboTema->setGeometry(130, 63, 160, 22);
    // Connected before the list is filled, so ListThemes and the reading of the configuration also
    // call themeChosen; the startup flag filters out those calls.
    connect(cboTema, &QComboBox::currentIndexChanged, this, &ProgramPage::themeChosen);
    startWithSession = MakeCheckOption(
        QStringLiteral("Iniciar o Tavrel Screenshot ao entrar na sessão"), 0, 100, this);
    startInTray =
        MakeCheckOption(QStringLiteral("Iniciar diretamente na bandeja do sistema"), 0, 124, this);
    notifyHidden =
        MakeCheckOption(QStringLiteral("Avisar após cada captura enquanto oculto"), 0, 148, this);
    // The notice after each hidden capture starts switched on.
    notifyHidden.box->setValue(capture::kSet);
}

void ProgramPage::ListThemes(const std::filesystem::path& themeFolder) {
    const QString fallback = QString::fromUtf8(persist::kDefaultThemeName);
    cboTema->addItem(fallback);
    for (const std::string& name : persist::ListThemeNames(themeFolder)) {
        cboTema->addItem(QString::fromStdString(name));
    }
    // findText returns the first exact match, which is the fallback added first, even when the
    // folder holds a theme of the same name.
    cboTema->setCurrentIndex(
        cboTema->findText(fallback, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void ProgramPage::themeChosen() {
    // Choices made while startup fills the list and reads the configuration
    // are not the user's.
    if (startupDone_ == nullptr || !*startupDone_) {
        return;
    }
    ui::ShowMessage(this, QString::fromStdString(texts().line(kThemeRestartNotice)),
                    QStringLiteral("Restart"), ui::MessageIcon::Information);
}

} // namespace tavrel::app
