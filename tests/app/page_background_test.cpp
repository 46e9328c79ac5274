// The option pages of the real main window show the window's background
// picture through them, also after the page was changed and after a new
// background was set.
#include "app/frm_main.h"
#include "app/page_buttons.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_window_system.h"
#include "tests/app/gui_test_support.h"

#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace tavrel::test {
namespace {

// A picture with no two neighbouring pixels alike, repeated over the window.
QPixmap Picture(int shift) {
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb((x * 7 + shift) & 0xFF, (y * 11 + shift) & 0xFF, 0x80));
        }
    }
    return QPixmap::fromImage(image);
}

class PageBackground : public ::testing::Test {
  protected:
    void SetUp() override {
        QApplication::setCursorFlashTime(0);
        window_ = std::make_unique<app::frmMain>(platform::MakeX11Backend(),
                                                 platform::MakeX11WindowSystem());
        SetBackground(0);
        window_->move(40, 40);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    // As the theme sets the window's background picture.
    void SetBackground(int shift) {
        picture_ = Picture(shift).toImage();
        QPalette palette = window_->palette();
        palette.setBrush(QPalette::Window, QBrush(Picture(shift)));
        window_->setPalette(palette);
        window_->setAutoFillBackground(true);
    }

    // Pixels of the page's own background (not under one of its controls)
    // that differ from the window's picture at that place.
    int Differences(QWidget& page) const {
        const Rgb screen = ReadScreen(gDisplay->name());
        const QPoint onScreen = page.mapToGlobal(QPoint(0, 0));
        const QPoint inWindow = page.pos();
        int differences = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                if (page.childAt(x, y) != nullptr) {
                    continue;
                }
                const std::size_t i =
                    (static_cast<std::size_t>(onScreen.y() + y) * screen.width + onScreen.x() + x) *
                    3;
                const QRgb expected = picture_.pixel((inWindow.x() + x) % picture_.width(),
                                                     (inWindow.y() + y) % picture_.height());
                differences +=
                    qRgb(screen.pixels[i], screen.pixels[i + 1], screen.pixels[i + 2]) != expected;
            }
        }
        return differences;
    }
    bool ShowsThePictureSoon(int page) {
        QWidget& panel = *window_->pages().pages()[static_cast<std::size_t>(page)];
        return WaitFor([&] { return panel.isVisible() && Differences(panel) == 0; });
    }

    std::unique_ptr<app::frmMain> window_;
    QImage picture_;
};

TEST_F(PageBackground, ShownPageShowsTheWindowPictureThroughIt) {
    EXPECT_TRUE(ShowsThePictureSoon(0));
    EXPECT_EQ(window_->framePainter().BorderStyle(), 0);
    EXPECT_EQ(window_->framePainter().Caption(), QString());
}

TEST_F(PageBackground, ChangingPagesAttachesThePainterToTheShownPage) {
    for (const int page : {2, 3, 1, 0}) {
        QTest::mouseClick(window_->pageButtons().lblMain[static_cast<std::size_t>(page)],
                          Qt::LeftButton);
        EXPECT_EQ(window_->framePainter().container(),
                  window_->pages().pages()[static_cast<std::size_t>(page)]);
        EXPECT_TRUE(ShowsThePictureSoon(page)) << "page " << page;
    }
}

TEST_F(PageBackground, ANewBackgroundShowsThroughThePage) {
    ASSERT_TRUE(ShowsThePictureSoon(0));
    SetBackground(100);
    EXPECT_TRUE(ShowsThePictureSoon(0));
}

} // namespace
} // namespace tavrel::test
