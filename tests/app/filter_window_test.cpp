// The filter list of the resize page reaches the scaling of a capture: each
// entry, picked in the list as a user picks it, gives its own pixels for the
// same resize of the same screen.
#include "tests/persist/window_fixture.h"

#include <QLabel>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

class FilterWindow : public ProgramWindow {
  protected:
    void SetUp() override {
        QApplication::setCursorFlashTime(0); // a blinking caret would change the screen
        ProgramWindow::SetUp();
        pages().general->txtPath->setText(QString::fromStdString(captures_.path().string()));
        pages().capture->cboFormato->setCurrentText(QStringLiteral("PNG"));
        // Neither a whole nor the same ratio across and down, so that every
        // filter has in-between pixels to make.
        pages().resize->txtLargura->setText(QStringLiteral("700"));
        pages().resize->txtAltura->setText(QStringLiteral("500"));
    }

    // Picks the filter on the resize page, then captures from the first
    // page, which looks the same for every capture.
    Rgb CaptureWith(const QString& filter) {
        ShowPage(2);
        Choose(pages().resize->cboFilter, filter);
        ShowPage(0);
        const auto before = captures_.files().size();
        // The button shows its hover picture once the pointer is on it; that
        // repaint must be on the screen before the grab, in every capture.
        QWidget* button = window_->actionButtons().lblBtn[2];
        QTest::mouseMove(button);
        QTest::qWait(300);
        QTest::mouseClick(button, Qt::LeftButton);
        const auto files = captures_.files();
        EXPECT_EQ(files.size(), before + 1) << filter.toStdString();
        const std::string name = "Screenshot" + std::to_string(before) + ".png";
        return ReadImageFile(captures_.path() / name);
    }

    TempFolder captures_;
};

TEST_F(FilterWindow, EveryFilterGivesItsOwnPixels) {
    const QString filters[] = {"Bilinear", "Bicubic", "Nearest Neighbor", "Bicubic +",
                               "Bilinear +"};
    std::vector<Rgb> pictures;
    for (const QString& filter : filters) {
        pictures.push_back(CaptureWith(filter));
        ASSERT_EQ(pictures.back().width, 700) << filter.toStdString();
        ASSERT_EQ(pictures.back().height, 500) << filter.toStdString();
    }
    for (std::size_t a = 0; a < pictures.size(); ++a) {
        for (std::size_t b = a + 1; b < pictures.size(); ++b) {
            EXPECT_NE(pictures[a].pixels, pictures[b].pixels)
                << filters[a].toStdString() << " and " << filters[b].toStdString()
                << " made the same picture";
        }
    }
    // The first filter again makes the first picture again: what differs is
    // the filter, not the screen.
    EXPECT_EQ(CaptureWith(filters[0]).pixels, pictures[0].pixels);
}

} // namespace
} // namespace tavrel::test
