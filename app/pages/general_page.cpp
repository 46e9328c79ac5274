/*
 * Builds the general options page: the destination folder box with its "..." browser, three hotkey
 * lists and a note under them that starts hidden. The destination is checked when its box loses
 * focus and after browsing, and a folder that DirectoryExists rejects becomes the home folder.
 * This page only fills the key lists; HotkeyLists keeps their keys apart.
 */
#include "app/pages/general_page.h"

#include "capture/directory_test.h"
#include "capture/option_lists.h"

#include <QDir>
#include <QFileDialog>
#include <algorithm>

namespace tavrel::app {

QString HomeFolder() {
    const QByteArray home = qgetenv("HOME");
    // An empty HOME counts as unset.
    return home.isEmpty() ? QDir::homePath() : QString::fromLocal8Bit(home);
}

namespace {

QComboBox* AddHotkeyList(QWidget* page, int y, const char* selected) {
    auto* list = new QComboBox(page);
    for (const auto name : capture::kHotkeyNames) {
        list->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    // setCurrentText selects the item with that exact text. If no item matches, a non-editable
    // list keeps its current item.
    list->setCurrentText(QString::fromLatin1(selected));
    list->setGeometry(150, y, 110, 22);
    return list;
}

} // namespace

GeneralPage::GeneralPage(const persist::LanguageStrings& texts, QWidget* parent)
    : OptionPage(QStringLiteral("Opções gerais"), 2415, texts, parent) {
    lblDestino =
        addLabel(QStringLiteral("Indique o diretório onde as imagens serão armazenadas"), 0, 30);
    txtPath = new ui::TextField(this);
    txtPath->setGeometry(0, 48, 340, 22);
    browse = MakeSmallButton(QStringLiteral("..."), 346, 48, this);
    lblTecla = addLabel(QStringLiteral("Teclas de atalho"), 0, 78);
    QFont bold = lblTecla->font();
    bold.setBold(true);
    lblTecla->setFont(bold);
    lblCapPadrao = addLabel(QStringLiteral("Captura padrão:"), 0, 99);
    cboTecla = AddHotkeyList(this, 95, "F12");
    lblCapReg = addLabel(QStringLiteral("Captura de região:"), 0, 121);
    cboRegiao = AddHotkeyList(this, 117, "F11");
    lblCapItem = addLabel(QStringLiteral("Captura de itens:"), 0, 143);
    cboItens = AddHotkeyList(this, 139, "F10");
    // Starts empty and hidden; setKeysNote shows it.
    lblKeysNote = addLabel(QString(), 0, 170, 340, 64);
    lblKeysNote->setWordWrap(true);
    lblKeysNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Selectable: a user copies the command into the desktop's settings.
    lblKeysNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblKeysNote->hide();

    connect(txtPath, &ui::TextField::focusLost, this, &GeneralPage::destinationLeft);
    connect(browse.caption, &ui::CaptionLabel::clicked, this, &GeneralPage::BrowseForDestination);
}

void GeneralPage::setKeysNote(const QString& text) {
    lblKeysNote->setText(text);
    lblKeysNote->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        // Below the key lists, where the page ends without a note.
        resize(width(), std::max(height(), lblKeysNote->geometry().bottom() + 1));
    }
}

void GeneralPage::destinationLeft() {
    // This runs only on focus loss, so a path still being typed is not replaced.
    if (!capture::DirectoryExists(txtPath->text().toStdString())) {
        txtPath->setText(HomeFolder());
    }
}

void GeneralPage::BrowseForDestination() {
    QString chosen =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Selecione o diretório"),
                                          txtPath->text(), QFileDialog::ShowDirsOnly)
            .trimmed();
    // A cancelled chooser returns an empty string, which takes the same home folder fallback as a
    // folder that does not exist.
    if (chosen.isEmpty() || !capture::DirectoryExists(chosen.toStdString())) {
        chosen = HomeFolder();
    }
    txtPath->setText(chosen);
}

} // namespace tavrel::app
