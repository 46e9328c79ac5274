/*
 * Builds the two image buttons at the bottom left, the hint label and the help popup on the
 * window, and routes their clicks. The first button asks for hiding, and the second opens the
 * popup, whose two entries open the help file or ask for the about box. ApplyLanguage relabels the
 * entries from the language lines and records the language that OpenHelp later looks the file up
 * by; before the first call the entries keep their built-in texts and the language is empty.
 */
#include "app/help_menu.h"

#include "persist/language_file.h"
#include "persist/language_strings.h"
#include "ui/program_info.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/placement.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QUrl>

namespace tavrel::app {
namespace {
// Language lines read by ApplyLanguage for the two menu entries.
constexpr int kHelpLine = 87;
constexpr int kAboutLine = 88;
} // namespace

HelpMenu::HelpMenu(QWidget& window, const persist::LanguageStrings& texts)
    : QObject(&window), lblStats(new QLabel(&window)),
      popHelp(new QMenu(QStringLiteral("PopHelp"), &window)), window_(window), texts_(texts) {
    imgOther[0] = new ui::CaptionLabel(QString(), &window);
    ui::PlaceTwips(imgOther[0], 0, 5505, 825, 570);
    imgOther[1] = new ui::CaptionLabel(QString(), &window);
    ui::PlaceTwips(imgOther[1], 900, 5505, 570, 570);
    for (std::size_t i = 0; i < imgOther.size(); ++i) {
        imgOther[i]->setObjectName(QStringLiteral("imgOther%1").arg(i));
        imgOther[i]->setCursor(Qt::PointingHandCursor);
        imgOther[i]->setAlignment(Qt::AlignCenter);
        // The index is captured by value, so each button reports its own position in imgOther to
        // clicked.
        connect(imgOther[i], &ui::CaptionLabel::clicked, this,
                [this, i] { clicked(static_cast<int>(i)); });
    }
    // Shown until a picture of the theme takes their place.
    imgOther[0]->setText(QStringLiteral("\u25BC"));
    imgOther[1]->setText(QStringLiteral("?"));

    lblStats->setObjectName(QStringLiteral("lblStats"));
    ui::PlaceTwips(lblStats, 1740, 5820, 6375, 195);
    lblStats->setFont(ui::DesignFont(8.25));
    lblStats->setAttribute(Qt::WA_TranslucentBackground);
    // Replaced by a hint as soon as the pointer moves over a hinted control.
    lblStats->setText(QStringLiteral("Tavrel Screenshot 1.2.34"));

    popHelp->setObjectName(QStringLiteral("popHelp"));
    menHelp = popHelp->addAction(QStringLiteral("Ajuda"));
    menSobre = popHelp->addAction(QStringLiteral("Sobre..."));
    connect(menHelp, &QAction::triggered, this, &HelpMenu::OpenHelp);
    // About is only signalled; whoever connects to the signal shows the box.
    connect(menSobre, &QAction::triggered, this, &HelpMenu::aboutRequested);
}

void HelpMenu::clicked(int index) {
    if (index == 0) {
        // Hiding is asked only from a normal window state: while the window is minimized or
        // maximized, the first button does nothing.
        if ((window_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)) == 0) {
            emit hideRequested();
        }
        return;
    }
    // Any other index opens the popup at the pointer, not at the button, without waiting for a
    // choice.
    popHelp->popup(QCursor::pos());
}

void HelpMenu::ApplyLanguage(const std::string& language) {
    language_ = language;
    // The language argument does not pick the texts: texts_ must already hold the new language's
    // lines when this runs.
    menHelp->setText(QString::fromStdString(texts_.line(kHelpLine)));
    menSobre->setText(QString::fromStdString(texts_.line(kAboutLine)));
}

void HelpMenu::OpenHelp() {
    // Without a known program folder, the help file is looked up from the current folder.
    const QString file =
        QString::fromStdString(persist::HelpFile(ui::ProgramFolder().value_or("."), language_));
    // A missing help file opens nothing, without a message.
    if (QFileInfo::exists(file)) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    }
}

} // namespace tavrel::app
