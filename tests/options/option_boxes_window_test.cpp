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

} // namespace
} // namespace tavrel::test
