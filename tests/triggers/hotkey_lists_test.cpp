// The three key lists of the real main window, driven in the test process.
#include "app/frm_main.h"
#include "platform/x11/key_rules.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_window_system.h"
#include "tests/app/gui_test_support.h"

#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace tavrel::test {
namespace {

class HotkeyListsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window_ = std::make_unique<app::frmMain>(platform::MakeX11Backend(),
                                                 platform::MakeX11WindowSystem());
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        general().txtPath->setText(QString::fromStdString(folder_.path().string()));
    }

    app::GeneralPage& general() { return *window_->pages().general; }
    triggers::HotkeyCodes& codes() { return window_->hook().keyCodes(); }
    // Presses a key in a closed list, as a user choosing with the keyboard.
    void Choose(QComboBox* list, Qt::Key key) {
        window_->activateWindow();
        list->setFocus();
        ASSERT_TRUE(WaitFor([list] { return list->hasFocus(); }));
        QTest::keyClick(list, key);
    }
    // The lists' keys, their accepted keys and the key codes, in one line.
    std::string State() {
        const auto& lists = window_->hotkeyLists();
        return general().cboTecla->currentText().toStdString() + "/" +
               general().cboRegiao->currentText().toStdString() + "/" +
               general().cboItens->currentText().toStdString() + " accepted " +
               lists.acceptedStandardKey() + "/" + lists.acceptedRegionKey() + "/" +
               lists.acceptedItemKey() + " codes " + std::to_string(codes().standardKeyCode) + "/" +
               std::to_string(codes().regionKeyCode) + "/" + std::to_string(codes().itemKeyCode);
    }

    TempFolder folder_;
    std::unique_ptr<app::frmMain> window_;
};

TEST_F(HotkeyListsTest, StartWithTheirDefaultKeys) {
    EXPECT_EQ(State(), "F12/F11/F10 accepted F12/F11/F10 codes 123/122/121");
}

TEST_F(HotkeyListsTest, AKeyAnotherListHoldsSnapsBackWithoutAMessage) {
    MessageCatcher messages;
    Choose(general().cboRegiao, Qt::Key_Down); // F12, the standard key
    EXPECT_EQ(State(), "F12/F11/F10 accepted F12/F11/F10 codes 123/122/121");
    Choose(general().cboRegiao, Qt::Key_Up); // F10, the item key
    EXPECT_EQ(State(), "F12/F11/F10 accepted F12/F11/F10 codes 123/122/121");
    Choose(general().cboRegiao, Qt::Key_End); // a free key
    EXPECT_EQ(State(), "F12/Numpad 9/F10 accepted F12/Numpad 9/F10 codes 123/105/121");
    Choose(general().cboTecla, Qt::Key_Home);
    EXPECT_EQ(State(), "F1/Numpad 9/F10 accepted F1/Numpad 9/F10 codes 112/105/121");
    Choose(general().cboItens, Qt::Key_End);  // Numpad 9, now the region key
    Choose(general().cboItens, Qt::Key_Up);   // F9
    Choose(general().cboItens, Qt::Key_Home); // F1, now the standard key
    EXPECT_EQ(State(), "F1/Numpad 9/F9 accepted F1/Numpad 9/F9 codes 112/105/120");
    QTest::qWait(100); // a message box would have been closed and counted by now
    EXPECT_TRUE(messages.messages().empty());
}

TEST_F(HotkeyListsTest, KeysSwappedByCodeBothStayAtTheirKeys) {
    // As a configuration file that swaps the standard and the region key:
    // each change clashes with the other list's key at the time it is made.
    general().cboTecla->setCurrentText(QStringLiteral("F11"));
    general().cboRegiao->setCurrentText(QStringLiteral("F12"));
    EXPECT_EQ(State(), "F12/F11/F10 accepted F12/F11/F10 codes 123/122/121");
}

TEST_F(HotkeyListsTest, TheHookCapturesWithTheKeyTheListHolds) {
    general().cboTecla->setCurrentText(QStringLiteral("Numpad 5"));
    // Released on an X11 keyboard, with the chords the hook binds now.
    const auto released = [this](std::int32_t code) {
        return platform::x11::CommandOf(window_->hook().bindings(), {code, true, false, false});
    };
    EXPECT_EQ(released(123), std::nullopt) << "F12 is no capture key any more";
    const auto command = released(101);
    ASSERT_EQ(command, platform::Command::StandardCapture);
    window_->RunKeyCommand(*command);
    EXPECT_EQ(folder_.files(), std::vector<std::string>{"Screenshot0.jpg"});
}

} // namespace
} // namespace tavrel::test
