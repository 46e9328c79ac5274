/*
 * These GUI tests drive the real main window on an X11 display the way a user would, with clicks
 * on its labels, keystrokes into its fields and pointer moves. They then check the captured files
 * in a temporary folder, the window title, the start number and the messages the window shows.
 * Each test gets a new window from the fixture, whose capture folder is that test's empty folder.
 * The fixture gives the language lines short known texts, so titles and messages can be compared
 * exactly. Helpers that type, paste and leave fields make the window's own checks and corrections
 * run as they do for a user.
 */
#include "app/frm_main.h"
#include "app/help_menu.h"
#include "app/page_buttons.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_window_system.h"
#include "tests/app/gui_test_support.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

class CaptureWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // With a flash time of 0 the caret does not blink, so two screen reads taken at different
        // moments can still match pixel for pixel.
        QApplication::setCursorFlashTime(0); // a blinking caret would change the screen
        window_ = std::make_unique<app::frmMain>(platform::MakeX11Backend(),
                                                 platform::MakeX11WindowSystem());
        window_->move(40, 40);
        window_->show();
        // Waiting for the window to be exposed and then active makes sure that later clicks and
        // key presses reach a window that is drawn and focused.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        // These language lines get fixed texts, so the tests can compare the title and the message
        // texts to exact strings.
        auto& texts = window_->languageStrings();
        texts.setLine(77, "saving");
        texts.setLine(78, "idle");
        texts.setLine(79, "auto");
        texts.setLine(80, "Tavrel");
        texts.setLine(83, "not a number");
        texts.setLine(84, "bad size");
        // Every capture in a test goes to this test's own temporary folder. So the folder listing
        // shows exactly the files that the test wrote.
        pages().general->txtPath->setText(QString::fromStdString(folder_.path().string()));
    }

    app::OptionPages& pages() { return window_->pages(); }
    // Chooses an option page with its page button, as a user does.
    void ShowPage(int index) {
        // The index picks the page button and the page together. Both checks stop the test when
        // the click did not bring that page up.
        QTest::mouseClick(window_->pageButtons().lblMain[static_cast<std::size_t>(index)],
                          Qt::LeftButton);
        ASSERT_EQ(window_->currentPage(), index);
        ASSERT_TRUE(window_->pages().pages()[static_cast<std::size_t>(index)]->isVisible());
    }
    // The third action label is the one that these tests use as the capture button.
    void ClickCapture() { QTest::mouseClick(window_->actionButtons().lblBtn[2], Qt::LeftButton); }
    QString StartNumber() { return pages().capture->txtInicio->text(); }
    QString Title() { return window_->windowTitle(); }
    fs::path File(const std::string& name) { return folder_.path() / name; }
    void SetFormat(const char* format) { pages().capture->cboFormato->setCurrentText(format); }
    void NoResize() { pages().resize->standard.box->setValue(0); }
    // Gives the focus to a field. A test that types into a field that does not have the focus
    // would send its keys nowhere.
    void Focus(QWidget* field) {
        // Without a window manager nobody hands the activation back to the
        // window when a message box closes: the user's click on it would.
        for (int attempt = 0; attempt < 5 && !field->hasFocus(); ++attempt) {
            if (!window_->isActiveWindow()) {
                window_->activateWindow();
                (void)QTest::qWaitForWindowActive(window_.get(), 1000);
            }
            field->setFocus();
            WaitFor([field] { return field->hasFocus(); }, 1000);
        }
        // The class name in the failure message shows which widget did not take the focus.
        ASSERT_TRUE(field->hasFocus()) << field->metaObject()->className();
    }
    // Types into a field key by key, as a user does, after emptying it.
    void Type(QLineEdit* field, const QString& text) {
        Focus(field);
        // Selecting all and then pressing Delete empties the field through the same edit path as a
        // user's keys. Then each character of the text arrives as its own keystroke, so any check
        // on each keystroke sees every step.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // Replaces a field's text in one change, as pasting does.
    void Paste(QLineEdit* field, const QString& text) {
        Focus(field);
        field->selectAll();
        // insert() replaces the whole selection in a single edit. So the field's checks see the
        // final text at once and never see the prefixes that typing would produce.
        field->insert(text);
    }
    // Moves the focus on to the next control, as the Tab key does.
    void Leave(QWidget* field) {
        // Walks the focus chain to the next control that is visible, enabled and takes Tab focus.
        // If no other control qualifies, the walk comes back to the field itself and the focus
        // stays there.
        QWidget* next = field->nextInFocusChain();
        while (next != field && !(next->isVisible() && next->isEnabled() &&
                                  (next->focusPolicy() & Qt::TabFocus) != 0)) {
            next = next->nextInFocusChain();
        }
        // Moving the focus away is what makes the field run its checks for when focus is lost, for
        // example putting back a value after the box was emptied.
        Focus(next);
    }

    // The folder is declared before the window, so the window is destroyed first, while the folder
    // still exists.
    TempFolder folder_;
    std::unique_ptr<app::frmMain> window_;
};

// By default the name gets the start number in place of '#', starting at 0. Each successful
// capture raises the start number by one.
TEST_F(CaptureWindow, CaptureButtonWritesNumberedFilesAndAdvancesStartNumber) {
    ClickCapture();
    EXPECT_TRUE(fs::exists(File("Screenshot0.jpg")));
    EXPECT_EQ(StartNumber(), "1");
    EXPECT_EQ(Title(), "Tavrel Screenshot - idle");
    ClickCapture();
    EXPECT_TRUE(fs::exists(File("Screenshot1.jpg")));
    EXPECT_EQ(StartNumber(), "2");
    EXPECT_EQ(folder_.files(), (std::vector<std::string>{"Screenshot0.jpg", "Screenshot1.jpg"}));
    // Default resize: 1024 × 768.
    const Rgb image = ReadImageFile(File("Screenshot0.jpg"));
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.height, 768);
}

TEST_F(CaptureWindow, LosslessFormatsHoldTheScreenPixelsExactly) {
    // With resizing off, the file has the size of the screen itself. The screen is read again
    // right after each click, so the comparison uses the same pixels that were captured.
    NoResize();
    for (const char* format : {"PNG", "BMP", "TIF"}) {
        SetFormat(format);
        ClickCapture();
        const Rgb screen = ReadScreen(gDisplay->name());
        // The last number used is the start number minus one. For example, after the first PNG
        // capture the start number is "1", so the file is "Screenshot0.png".
        const std::string name = "Screenshot" + std::to_string(StartNumber().toInt() - 1) + "." +
                                 QString::fromLatin1(format).toLower().toStdString();
        const Rgb image = ReadImageFile(File(name));
        ASSERT_EQ(image.width, 1023) << format;
        ASSERT_EQ(image.height, 767) << format;
        EXPECT_TRUE(image.pixels == screen.pixels) << format << " differs from the screen";
    }
}

TEST_F(CaptureWindow, ResizesToTheAbsoluteOrRelativeSize) {
    ShowPage(2);
    // The width "800.5" becomes 800, so its fraction is dropped. Leaving the height box makes the
    // window accept the pasted values before the capture.
    Paste(pages().resize->txtLargura, "800.5");
    Paste(pages().resize->txtAltura, "600");
    Leave(pages().resize->txtAltura);
    SetFormat("PNG");
    ClickCapture();
    Rgb image = ReadImageFile(File("Screenshot0.png"));
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 600);

    // Clicking the relative option's caption greys the absolute boxes and enables the percent box.
    QTest::mouseClick(pages().resize->relative.caption, Qt::LeftButton);
    EXPECT_FALSE(pages().resize->txtLargura->isEnabled());
    EXPECT_TRUE(pages().resize->txtPerc->isEnabled());
    Paste(pages().resize->txtPerc, "50");
    ClickCapture();
    image = ReadImageFile(File("Screenshot1.png"));
    // The screen is 1023 × 767. At 50 % that gives 511.5 × 383.5, and both round to the even
    // neighbour, 512 and 384.
    EXPECT_EQ(image.width, 512); // 511.5 goes to the even neighbour
    EXPECT_EQ(image.height, 384);
}

TEST_F(CaptureWindow, GifKeepsColoursAndJpegQualityChangesSize) {
    NoResize();
    ShowPage(1);
    SetFormat("GIF");
    ClickCapture();
    const Rgb screen = ReadScreen(gDisplay->name());
    const Rgb gif = ReadImageFile(File("Screenshot0.gif"));
    ASSERT_EQ(gif.pixels.size(), screen.pixels.size());
    // GIF has a limited palette, so an exact match is not expected. The average absolute
    // difference per channel value must stay below 4.
    long long difference = 0;
    for (std::size_t i = 0; i < gif.pixels.size(); ++i) {
        difference += std::abs(int(gif.pixels[i]) - int(screen.pixels[i]));
    }
    EXPECT_LT(double(difference) / double(gif.pixels.size()), 4.0);

    SetFormat("JPG");
    Paste(pages().capture->txtQualidade, "10");
    ClickCapture();
    Paste(pages().capture->txtQualidade, "95");
    ClickCapture();
    const auto low = fs::file_size(File("Screenshot1.jpg"));
    const auto high = fs::file_size(File("Screenshot2.jpg"));
    // Quality 10 must give a file less than half the size of quality 95. Both images come from the
    // same screen.
    EXPECT_LT(low * 2, high) << low << " vs " << high;
}

TEST_F(CaptureWindow, QualityBoxFollowsItsRulesAsTheUserTypes) {
    ShowPage(1);
    auto* quality = pages().capture->txtQualidade;
    MessageCatcher catcher;
    // Out-of-range values are clamped with no message. For example, 150 becomes 100 and 0 becomes
    // 1.
    Type(quality, "150");
    EXPECT_EQ(quality->text(), "100");
    Type(quality, "0");
    EXPECT_EQ(quality->text(), "1");
    // Only the letter brings up a message. Its text and title come from the language lines set in
    // SetUp, and it is not shown as an error.
    Type(quality, "8a");
    EXPECT_EQ(quality->text(), "80");
    ASSERT_EQ(catcher.messages().size(), 1u);
    EXPECT_EQ(catcher.messages()[0].text, "not a number");
    EXPECT_EQ(catcher.messages()[0].title, "Tavrel");
    EXPECT_FALSE(catcher.messages()[0].error);
    // An empty box is allowed while the user edits it. Leaving the box puts back the last valid
    // quality, 80.
    Type(quality, "");
    EXPECT_EQ(quality->text(), "");
    Leave(quality);
    EXPECT_EQ(quality->text(), "80");

    // The steps stop at the limits and do nothing while the format is not JPEG.
    Type(quality, "100");
    // At 100 the plus step has no effect, and minus lowers the value by one.
    QTest::mouseClick(pages().capture->plus.caption, Qt::LeftButton);
    EXPECT_EQ(quality->text(), "100");
    QTest::mouseClick(pages().capture->minus.caption, Qt::LeftButton);
    EXPECT_EQ(quality->text(), "99");
    // A format other than JPEG greys the quality box, and the minus step then leaves the value
    // alone.
    SetFormat("PNG");
    EXPECT_FALSE(quality->isEnabled());
    QTest::mouseClick(pages().capture->minus.caption, Qt::LeftButton);
    EXPECT_EQ(quality->text(), "99");
}

TEST_F(CaptureWindow, SizeAndPercentBoxesCorrectBadInput) {
    ShowPage(2);
    MessageCatcher catcher;
    auto& resize = *pages().resize;
    // Choosing a preset size fills both boxes from its "WxH" text.
    resize.cboTamanho->setCurrentText("1280x960");
    EXPECT_EQ(resize.txtLargura->text(), "1280");
    EXPECT_EQ(resize.txtAltura->text(), "960");
    Type(resize.txtAltura, "700");
    // A width of 0 is rejected when the box is left. The box goes back to 1280 and an error
    // message is shown, while the height typed before is kept.
    Type(resize.txtLargura, "0");
    Leave(resize.txtLargura);
    EXPECT_EQ(resize.txtLargura->text(), "1280");
    EXPECT_EQ(resize.txtAltura->text(), "700");
    ASSERT_EQ(catcher.messages().size(), 1u);
    EXPECT_EQ(catcher.messages()[0].text, "bad size");
    EXPECT_TRUE(catcher.messages()[0].error);

    QTest::mouseClick(resize.relative.caption, Qt::LeftButton);
    // A percent below the lower limit is replaced by 100. The value 250 is accepted, and neither
    // of these shows a message.
    Paste(resize.txtPerc, "0.5");
    EXPECT_EQ(resize.txtPerc->text(), "100");
    Type(resize.txtPerc, "250");
    EXPECT_EQ(resize.txtPerc->text(), "250");
    EXPECT_EQ(catcher.messages().size(), 1u);

    // The name chosen in the filter list selects the matching interpolation mode.
    resize.cboFilter->setCurrentText("Nearest Neighbor");
    EXPECT_EQ(resize.interpolationMode(), capture::InterpolationMode::NearestNeighbor);
}

TEST_F(CaptureWindow, StartNumberBoxSetsTheNextNumber) {
    ShowPage(1);
    auto* start = pages().capture->txtInicio;
    // The fraction is dropped, so "2.5" numbers the next file 2 and leaves 3 as the next start
    // number.
    Paste(start, "2.5");
    SetFormat("BMP");
    NoResize();
    ClickCapture();
    EXPECT_TRUE(fs::exists(File("Screenshot2.bmp")));
    EXPECT_EQ(start->text(), "3");
    // Negative start numbers are allowed and appear in the file name with their sign.
    Paste(start, "-3");
    ClickCapture();
    EXPECT_TRUE(fs::exists(File("Screenshot-3.bmp")));
    // An empty start box becomes 0 right away, without the box being left.
    Type(start, "");
    EXPECT_EQ(start->text(), "0");
}

TEST_F(CaptureWindow, AutoCaptureStartsAndStopsWithTheCaptureButton) {
    SetFormat("BMP");
    NoResize();
    ShowPage(1);
    auto& page = *pages().capture;
    EXPECT_FALSE(page.txtSeg->isEnabled());
    // The auto-capture box has three states. Arming it enables the seconds box but does not start
    // anything yet.
    QTest::mouseClick(page.autoCapture.caption, Qt::LeftButton); // Off → Armed
    EXPECT_TRUE(page.txtSeg->isEnabled());
    Paste(page.txtSeg, "0.2");
    // In the armed state the capture button starts the timer instead of capturing, so the folder
    // stays empty until the first tick.
    ClickCapture(); // Armed → Running: no capture now
    EXPECT_TRUE(folder_.files().empty());
    EXPECT_EQ(Title(), "Tavrel Screenshot - auto");
    // With a 0.2 s period, at least two ticks must write files within WaitFor's time limit.
    EXPECT_TRUE(WaitFor([&] { return folder_.files().size() >= 2; }));
    EXPECT_EQ(Title(), "Tavrel Screenshot - auto");
    ClickCapture(); // Running → Armed
    EXPECT_EQ(Title(), "Tavrel Screenshot - idle");
    const auto count = folder_.files().size();
    // After stopping, half a second with no new files shows that the timer really stopped.
    QTest::qWait(500);
    EXPECT_EQ(folder_.files().size(), count);

    // A period of 0 shows the running status but never ticks.
    Type(page.txtSeg, "0");
    ClickCapture();
    EXPECT_EQ(Title(), "Tavrel Screenshot - auto");
    QTest::qWait(300);
    EXPECT_EQ(folder_.files().size(), count);
    EXPECT_TRUE(window_->commands().running());
    ClickCapture();
    EXPECT_FALSE(window_->commands().running());

    // Clearing the box stops everything and greys the seconds.
    ClickCapture();
    // Setting the box to 0 stops a running timer at once and greys the seconds box again.
    page.autoCapture.box->setValue(0);
    EXPECT_FALSE(window_->commands().running());
    EXPECT_FALSE(page.txtSeg->isEnabled());
    EXPECT_EQ(Title(), "Tavrel Screenshot - idle");
}

TEST_F(CaptureWindow, GreyedAutoCaptureStartsATimerWhoseTicksCaptureNothing) {
    auto& page = *pages().capture;
    // The value 2 leaves the seconds box greyed. A period set directly still starts the timer, and
    // its ticks write nothing.
    page.autoCapture.box->setValue(2);
    EXPECT_FALSE(page.txtSeg->isEnabled());
    page.txtSeg->setText("0.1");
    ClickCapture();
    EXPECT_TRUE(window_->commands().running());
    QTest::qWait(400);
    EXPECT_TRUE(folder_.files().empty());
}

TEST_F(CaptureWindow, SecondsBoxRejectsLettersAndStartingWithoutAPeriodIsRefused) {
    ShowPage(1);
    MessageCatcher catcher;
    auto& page = *pages().capture;
    page.autoCapture.box->setValue(1);
    // A lone "-" gets an error message, and the box is set back to "5".
    Type(page.txtSeg, "-");
    EXPECT_EQ(page.txtSeg->text(), "5");
    ASSERT_EQ(catcher.messages().size(), 1u);
    EXPECT_TRUE(catcher.messages()[0].error);
    // An empty box shows no message while it is edited. The capture button then refuses to start
    // and shows a second message.
    Type(page.txtSeg, "");
    EXPECT_EQ(catcher.messages().size(), 1u);
    ClickCapture();
    EXPECT_FALSE(window_->commands().running());
    EXPECT_EQ(catcher.messages().size(), 2u);
    // A period of 70 is also refused when starting, which adds a third message.
    Type(page.txtSeg, "70");
    ClickCapture();
    EXPECT_FALSE(window_->commands().running());
    EXPECT_EQ(catcher.messages().size(), 3u);
}

TEST_F(CaptureWindow, CaptureThatMakesNoFileIsReportedAsFailure) {
    // This language line gives the failure text that appears between the program name and the
    // reason in the title.
    window_->languageStrings().setLine(89, "FAILED");
    const QString folder = QString::fromStdString((folder_.path() / "missing").string());
    pages().general->txtPath->setText(folder);
    ClickCapture();
    // The language's failure text, then the reason.
    EXPECT_EQ(Title(), "Tavrel Screenshot - FAILED - capture not saved: the folder " + folder +
                           " does not exist");
    // A failed capture leaves the start number alone and does not create the folder.
    EXPECT_EQ(StartNumber(), "0");
    EXPECT_FALSE(fs::exists(folder_.path() / "missing"));

    // A name the file system rejects leaves neither the file nor a temporary one.
    pages().general->txtPath->setText(QString::fromStdString(folder_.path().string()));
    // The name is made 301 characters long, which is too long for the file system. The folder must
    // stay empty, with no file and no temporary file.
    pages().capture->txtNome->setText(QString(300, QLatin1Char('n')) + "#");
    ClickCapture();
    EXPECT_TRUE(Title().startsWith("Tavrel Screenshot - FAILED - capture not saved"))
        << Title().toStdString();
    EXPECT_EQ(StartNumber(), "0");
    EXPECT_TRUE(folder_.files().empty());

    // A width that is no number.
    pages().capture->txtNome->setText("Screenshot#");
    // setText sets the width without the window's own checks, so the bad value first shows up at
    // capture time.
    pages().resize->txtLargura->setText("abc");
    ClickCapture();
    EXPECT_EQ(Title(), "Tavrel Screenshot - FAILED - capture not saved: the size or quality "
                       "option is not a number");
    EXPECT_TRUE(folder_.files().empty());

    // Without a failure text in the language, the title names the folder.
    window_->languageStrings().setLine(89, "");
    pages().general->txtPath->setText(folder);
    ClickCapture();
    EXPECT_TRUE(Title().contains(folder)) << Title().toStdString();

    // The next capture that works clears the failure.
    pages().general->txtPath->setText(QString::fromStdString(folder_.path().string()));
    // Going back to a good folder and a numeric width makes the next capture succeed. That capture
    // sets the title back to idle and uses number 0.
    pages().resize->txtLargura->setText("640");
    ClickCapture();
    EXPECT_EQ(Title(), "Tavrel Screenshot - idle");
    EXPECT_EQ(StartNumber(), "1");
}

TEST_F(CaptureWindow, NumberingNeverReplacesAnEarlierCapture) {
    SetFormat("BMP");
    NoResize();
    {
        // The two files of 7 bytes each stand in the way of numbers 0 and 1. The capture has to
        // skip to number 2 and leave both files unchanged.
        std::ofstream(File("Screenshot0.bmp")) << "earlier";
        std::ofstream(File("Screenshot1.bmp")) << "earlier";
    }
    ClickCapture();
    EXPECT_TRUE(fs::exists(File("Screenshot2.bmp")));
    EXPECT_EQ(fs::file_size(File("Screenshot0.bmp")), 7u);
    EXPECT_EQ(StartNumber(), "3");

    // A fixed name is replaced, as it always was.
    pages().capture->txtNome->setText("fixed");
    ClickCapture();
    ClickCapture();
    EXPECT_GT(fs::file_size(File("fixed.bmp")), 1000u);

    // The last number is taken: nothing is written.
    window_->languageStrings().setLine(89, "FAILED");
    pages().capture->txtNome->setText("Screenshot#");
    // The test expects nothing to be written once 32767 is taken. The title must then report that
    // every number is in use, and the existing file keeps its 7 bytes.
    pages().capture->txtInicio->setText("32767");
    std::ofstream(File("Screenshot32767.bmp")) << "earlier";
    const auto before = folder_.files();
    ClickCapture();
    EXPECT_EQ(folder_.files(), before);
    EXPECT_TRUE(Title().startsWith("Tavrel Screenshot - FAILED - capture not saved: every number"))
        << Title().toStdString();
    EXPECT_EQ(fs::file_size(File("Screenshot32767.bmp")), 7u);
}

} // namespace
} // namespace tavrel::test

namespace tavrel::test {
namespace {

// The hint label shows the hint of the control under the pointer. Controls without a hint leave
// the last one shown. The window's background and the page's background clear it.
TEST_F(CaptureWindow, HintsFollowThePointerAndBackgroundsClearThem) {
    window_->languageStrings().setLine(62, "region hint");
    window_->languageStrings().setLine(47, "quality hint");
    QLabel* lblStats = window_->helpMenu().lblStats;
    // Moves the real pointer, so the window sees the motion as from a mouse.
    const auto moveOver = [&](QWidget* w, QPoint at = {}) {
        // With no point given, the widget's centre is used. Waiting until QCursor::pos() reports
        // the new point makes sure the pointer has really moved before the test checks the hint.
        const QPoint global = w->mapToGlobal(at.isNull() ? w->rect().center() : at);
        QCursor::setPos(global);
        return WaitFor([&] { return QCursor::pos() == global; });
    };
    ASSERT_TRUE(moveOver(window_->actionButtons().lblBtn[1]));
    EXPECT_TRUE(WaitFor([&] { return lblStats->text() == "region hint"; }));
    // The picture behind the caption has no hint of its own: the hint stays.
    ASSERT_TRUE(moveOver(window_->actionButtons().imgAct[1], {2, 2}));
    // Waiting a short fixed time gives a wrong hint change time to appear, because there is no
    // change to wait for.
    QTest::qWait(50);
    EXPECT_EQ(lblStats->text(), "region hint");
    // The window's own background clears it.
    ASSERT_TRUE(moveOver(window_.get(), {300, 5}));
    EXPECT_TRUE(WaitFor([&] { return lblStats->text().isEmpty(); }));

    ShowPage(1);
    ASSERT_TRUE(moveOver(pages().capture->txtQualidade));
    EXPECT_TRUE(WaitFor([&] { return lblStats->text() == "quality hint"; }));
    // Straight onto a list: no hint of its own, the last one stays.
    ASSERT_TRUE(moveOver(pages().capture->cboFormato));
    QTest::qWait(50);
    EXPECT_EQ(lblStats->text(), "quality hint");
    // The page's background clears it.
    ASSERT_TRUE(
        moveOver(pages().capture, {pages().capture->width() - 3, pages().capture->height() - 3}));
    EXPECT_TRUE(WaitFor([&] { return lblStats->text().isEmpty(); }));
}

} // namespace
} // namespace tavrel::test
