// The option boxes of the real main window as a user meets them: the preset
// size list, and the rules that run when a box is left.
#include "app/pages/general_page.h"
#include "tests/persist/window_fixture.h"

#include <QLineEdit>
#include <chrono>
#include <thread>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

class OptionBoxes : public ProgramWindow {
  protected:
    void SetUp() override {
        ProgramWindow::SetUp();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void TearDown() override {
        if (other_ > 0) {
            gDisplay->Stop(other_);
        }
    }

    void Focus(QWidget* field) {
        // Without a window manager nobody gives the activation back to the
        // window when a message box closes: the user's click on it would.
        if (!window_->isActiveWindow()) {
            ComeBack();
        }
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(WaitFor([field] { return field->hasFocus(); }));
    }
    // Types into a box key by key after emptying it, as a user does.
    void Type(QLineEdit* field, const QString& text) {
        Focus(field);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
    }
    // Another application on the display takes the activation, as when the
    // user turns to the file manager.
    void SwitchToAnotherApplication() {
        const fs::path ready = folder_.path() / "other.txt";
        other_ = gDisplay->Spawn({BuildDir() + "/tests/triggers/key_recorder", ready.string()});
        ASSERT_TRUE(WaitFor([&] { return Contents(ready).rfind("ready\n", 0) == 0; }, 20000));
        ASSERT_TRUE(WaitFor([&] { return !window_->isActiveWindow(); }));
        // Time for anything the switch would set off.
        QTest::qWait(200);
    }
    // The user comes back to the window: the display gives it the focus, as
    // a click on it does.
    void ComeBack() {
        gDisplay->Run({"xdotool", "windowfocus", "--sync", std::to_string(window_->winId())});
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    static std::string BuildDir() { return TAVREL_BUILD_DIR; }

    pid_t other_ = -1;
};

TEST_F(OptionBoxes, ChoosingTheSelectedPresetAgainTakesItsSizeBack) {
    ShowPage(2);
    app::ResizePage& resize = *pages().resize;
    ASSERT_EQ(resize.cboTamanho->currentText(), "1024x768");
    Type(resize.txtLargura, "1000");
    Type(resize.txtAltura, "700");

    Choose(resize.cboTamanho, "1024x768");

    EXPECT_EQ(resize.txtLargura->text(), "1024");
    EXPECT_EQ(resize.txtAltura->text(), "768");

    Choose(resize.cboTamanho, "800x600");
    EXPECT_EQ(resize.txtLargura->text(), "800");
    EXPECT_EQ(resize.txtAltura->text(), "600");
}

TEST_F(OptionBoxes, SwitchingToAnotherApplicationIsNoLeavingOfTheBox) {
    const QString later = QString::fromStdString((folder_.path() / "made later").string());
    const QString home = app::HomeFolder();
    // Each box, what the user types, and what its rule makes of it when the
    // box is left.
    struct Case {
        const char* what;
        int page;
        QLineEdit* field;
        QString typed;
        QString afterLeaving;
        std::size_t messages; // the rule's message, on leaving
    } const cases[] = {
        {"a folder not made yet", 0, pages().general->txtPath, later, home, 0},
        {"a width half typed", 2, pages().resize->txtLargura, "", "1024", 1},
        {"a height half typed", 2, pages().resize->txtAltura, "", "768", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowPage(c.page);
        MessageCatcher catcher;
        Type(c.field, c.typed);

        SwitchToAnotherApplication();
        EXPECT_EQ(c.field->text(), c.typed);
        EXPECT_TRUE(catcher.messages().empty());
        ComeBack();
        EXPECT_TRUE(c.field->hasFocus()) << "the box keeps the window's focus";
        EXPECT_EQ(c.field->text(), c.typed);

        QTest::keyClick(c.field, Qt::Key_Tab);
        EXPECT_FALSE(c.field->hasFocus());
        EXPECT_TRUE(WaitFor([&] { return catcher.messages().size() == c.messages; }));
        EXPECT_EQ(c.field->text(), c.afterLeaving);
        gDisplay->Stop(other_);
        other_ = -1;
    }
}

TEST_F(OptionBoxes, TheFolderMadeWhileAwayIsKept) {
    const fs::path later = folder_.path() / "made later";
    Type(pages().general->txtPath, QString::fromStdString(later.string()));
    SwitchToAnotherApplication();
    fs::create_directory(later);
    ComeBack();
    QTest::keyClick(pages().general->txtPath, Qt::Key_Tab);
    EXPECT_EQ(pages().general->txtPath->text().toStdString(), later.string());
}

TEST_F(OptionBoxes, ChangingThePageOrClosingTheWindowLeavesTheBox) {
    const QString later = QString::fromStdString((folder_.path() / "never made").string());
    // A page change, also after a switch to another application.
    ShowPage(0);
    Type(pages().general->txtPath, later);
    SwitchToAnotherApplication();
    ShowPage(1);
    EXPECT_EQ(pages().general->txtPath->text(), app::HomeFolder());

    // Closing the window: the rule runs before the configuration is written.
    (void)window_->config().LoadConfig(); // none there: closing writes one
    ShowPage(0);
    ComeBack();
    Type(pages().general->txtPath, later);
    gDisplay->Stop(other_);
    other_ = -1;
    SwitchToAnotherApplication();
    window_->close();
    EXPECT_EQ(pages().general->txtPath->text(), app::HomeFolder());
    const std::string written = Contents(File("config.ini"));
    EXPECT_EQ(written.find(later.toStdString()), std::string::npos) << written;
    EXPECT_NE(written.find(app::HomeFolder().toStdString()), std::string::npos) << written;
}

} // namespace
} // namespace tavrel::test
