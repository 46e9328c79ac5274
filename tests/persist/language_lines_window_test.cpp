// Every caption and hint line of a language file lands on its control: a file
// whose line N reads "L<N>" is chosen in the language list, then each caption
// is read and each hint is shown by moving the pointer over its control.
#include "app/help_menu.h"
#include "tests/persist/window_fixture.h"
#include "triggers/window_picker.h"
#include "ui/widgets/check_box.h"

#include <QCursor>
#include <QLabel>

namespace tavrel::test {
namespace {

QString Line(int number) {
    return QStringLiteral("L%1").arg(number);
}

// Fixture that writes a file numbering every one of kLineCount lines, lists the languages and
// chooses that file, so each test starts with it applied.
class LanguageLines : public ProgramWindow {
  protected:
    void SetUp() override {
        ProgramWindow::SetUp();
        std::string numbered;
        for (int line = 1; line <= persist::LanguageStrings::kLineCount; ++line) {
            numbered += "L" + std::to_string(line) + "\r\n";
        }
        Put(File("language/Numbered.lng"), numbered);
        window_->languages().ListLanguages();
        // Page 3 holds the language list, so it is shown before choosing.
        ShowPage(3);
        Choose(pages().program->cboIdioma, QStringLiteral("Numbered"));
        // Stops the test if the choice did not take, since every expected text below would then
        // fail.
        ASSERT_EQ(window_->languages().language(), "Numbered");
    }

    // Moves the real pointer over the control, as a mouse does; true once
    // the hint label shows the text.
    bool HintOver(QWidget* control, const QString& text) {
        const QPoint centre = control->mapToGlobal(control->rect().center());
        QCursor::setPos(centre);
        QLabel* hint = window_->helpMenu().lblStats;
        // WaitFor is given both conditions together: the pointer has reached the centre, and the
        // label shows this control's line.
        return WaitFor([&] { return QCursor::pos() == centre && hint->text() == text; });
    }
};

TEST_F(LanguageLines, EveryCaptionShowsItsLine) {
    app::GeneralPage& general = *pages().general;
    app::CapturePage& capture = *pages().capture;
    app::ResizePage& resize = *pages().resize;
    app::ProgramPage& program = *pages().program;
    const auto& pageButton = window_->pageButtons().lblMain;
    const auto& button = window_->actionButtons().lblBtn;
    const std::vector<std::pair<int, QLabel*>> captions = {
        {1, general.titleLabel()},
        {2, capture.titleLabel()},
        {3, resize.titleLabel()},
        {4, program.titleLabel()},
        {5, general.lblDestino},
        {6, general.lblTecla},
        {7, general.lblCapPadrao},
        {7, resize.standard.caption},
        {8, general.lblCapReg},
        {8, resize.region.caption},
        {9, general.lblCapItem},
        {9, resize.item.caption},
        {10, capture.lblNomenclatura},
        {11, capture.lblInicio},
        {12, capture.data.caption},
        {13, capture.lblFormato},
        {14, capture.lblQuali},
        {15, capture.autoCapture.caption},
        {16, capture.lblSeg},
        {17, capture.activeWindow.caption},
        {18, capture.beep.caption},
        {19, resize.absolute.caption},
        {20, resize.relative.caption},
        {21, resize.lblLargura},
        {22, resize.lblAltura},
        {23, resize.lblTamanho},
        {24, resize.lblFilter},
        {25, resize.lblOpcoesRedim},
        {26, program.lblIdioma},
        {27, program.lblTema},
        {28, program.startWithSession.caption},
        {29, program.startInTray.caption},
        {33, button[1]},
        {34, button[0]},
        {35, pageButton[0]},
        {36, pageButton[1]},
        {36, button[2]},
        {37, pageButton[2]},
        {38, pageButton[3]},
        {94, capture.lblMonitors},
        {98, capture.clipboard.caption},
        {99, capture.pointer.caption},
        {100, program.notifyHidden.caption},
    };
    for (const auto& [line, label] : captions) {
        EXPECT_EQ(label->text(), Line(line)) << "line " << line;
    }
    // The monitor list's entries, in the order the configuration counts them.
    ASSERT_EQ(capture.cboMonitors->count(), 3);
    for (int entry = 0; entry < 3; ++entry) {
        EXPECT_EQ(capture.cboMonitors->itemText(entry), Line(95 + entry)) << "entry " << entry;
    }

    // The window picker takes lines 30 and 31 when it opens.
    QTest::mouseClick(button[0], Qt::LeftButton);
    triggers::frmCross* picker = window_->itemCapture().picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->lblAlvo->text(), Line(30));
    EXPECT_EQ(picker->chkFechar->text(), Line(31));
    picker->close();
}

TEST_F(LanguageLines, EveryHintShowsItsLine) {
    // The window is made active, and the test waits for that before moving the pointer, since the
    // hints follow the real pointer.
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    app::GeneralPage& general = *pages().general;
    app::CapturePage& capture = *pages().capture;
    app::ResizePage& resize = *pages().resize;
    app::ProgramPage& program = *pages().program;
    const auto& button = window_->actionButtons().lblBtn;
    const auto& image = window_->helpMenu().imgOther;
    struct Hint {
        int line;
        int page; // shown first; -1: outside the pages
        QWidget* control;
    };
    // In the order of the pages; the percent box takes the pointer only
    // once the relative size is chosen, which greys the width and height.
    const Hint hints[] = {
        {39, 0, general.txtPath},
        {40, 0, general.lblCapPadrao},
        {41, 0, general.lblCapReg},
        {42, 0, general.lblCapItem},
        {43, 1, capture.txtNome},
        {44, 1, capture.txtInicio},
        {45, 1, capture.data.caption},
        {46, 1, capture.lblFormato},
        {47, 1, capture.txtQualidade},
        {48, 1, capture.activeWindow.caption},
        {49, 1, capture.beep.caption},
        {50, 1, capture.autoCapture.caption},
        {101, 1, capture.lblMonitors},
        {102, 1, capture.clipboard.caption},
        {103, 1, capture.pointer.caption},
        {51, 2, resize.absolute.caption},
        {53, 2, resize.txtLargura},
        {54, 2, resize.txtAltura},
        {56, 2, resize.lblTamanho},
        {57, 2, resize.lblFilter},
        {58, 2, resize.standard.caption},
        {59, 2, resize.region.caption},
        {60, 2, resize.item.caption},
        {52, 2, resize.relative.caption},
        {55, 2, resize.txtPerc},
        {64, 3, program.startWithSession.caption},
        {65, 3, program.startInTray.caption},
        {69, 3, program.lblIdioma},
        {70, 3, program.lblTema},
        {104, 3, program.notifyHidden.caption},
        {61, -1, button[2]},
        {62, -1, button[1]},
        {63, -1, button[0]},
        {67, -1, image[0]},
        {68, -1, image[1]},
    };
    // Pages are switched only when a hint names another page; -1 leaves whichever page is shown.
    for (const Hint& hint : hints) {
        if (hint.page >= 0 && window_->currentPage() != hint.page) {
            ShowPage(hint.page);
        }
        if (hint.control == resize.txtPerc) {
            // The relative size stays chosen for the rest of the loop; the hints after txtPerc are
            // on page 3 or outside the pages.
            QTest::mouseClick(resize.relative.caption, Qt::LeftButton);
            ASSERT_TRUE(resize.txtPerc->isEnabled());
        }
        // On failure, the message shows what the hint label held instead.
        EXPECT_TRUE(HintOver(hint.control, Line(hint.line)))
            << "line " << hint.line << "; the hint label shows "
            << window_->helpMenu().lblStats->text().toStdString();
    }
}

} // namespace
} // namespace tavrel::test
