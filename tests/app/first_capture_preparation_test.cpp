// Readying the first capture where a key's press comes with its release (the
// desktop reports only the binding that fired, or there are no keys at all):
// the first standard capture readies the image library as it starts, and the
// screen is read once, by the capture itself. A second read there would be a
// second request to the desktop portal.
#include "app/first_capture_preparation.h"
#include "app/frm_main.h"
#include "app/page_buttons.h"
#include "app/pages/option_pages.h"
#include "platform/fake_display.h"
#include "platform/generic_window_system.h"
#include "tests/app/gui_test_support.h"

#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

namespace tavrel::test {
namespace {

TEST(FirstCapturePreparation, WherePressAndReleaseComeTogetherTheScreenIsReadOnce) {
    auto display = std::make_unique<platform::FakeDisplay>(platform::Rect{0, 0, 320, 200});
    platform::FakeDisplay& fake = *display;
    platform::Abilities abilities = fake.abilities();
    abilities.pressAndReleaseApart = false;
    abilities.keys = platform::KeyAccess::None;
    fake.SetAbilities(abilities);
    fake.AnswerLater(true); // as the desktop portal answers

    platform::Backend backend;
    backend.display = std::move(display);
    TempFolder folder;
    app::frmMain window(std::move(backend), platform::MakeGenericWindowSystem());
    app::FirstCapturePreparation preparation(window, fake);
    window.pages().general->txtPath->setText(QString::fromStdString(folder.path().string()));
    window.pages().resize->standard.box->setValue(0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(window.actionButtons().lblBtn[2], Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return !fake.readRequests().empty(); }));
    QTest::qWait(200); // room for a second read, were one asked for
    EXPECT_EQ(fake.readRequests().size(), 1u);

    EXPECT_EQ(fake.AnswerReads(), 1u);
    EXPECT_TRUE(WaitFor([&] {
        return std::filesystem::exists(folder.path() / "Screenshot0.jpg") ||
               std::filesystem::exists(folder.path() / "Screenshot0.png");
    })) << "the capture did not finish once read";
}

} // namespace
} // namespace tavrel::test
