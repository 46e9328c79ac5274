// The folder chooser behind the destination's "..." button of the real main
// window: the folder the user picks becomes the destination, a cancelled
// chooser makes it the home folder.
#include "app/pages/general_page.h"
#include "tests/persist/window_fixture.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

class DestinationChooser : public ProgramWindow {
  protected:
    // Clicks "..." and, once the chooser is up, hands it to `use`; returns
    // the chooser's title, empty when none came.
    QString Browse(const std::function<void(QFileDialog&)>& use) {
        QString title;
        QTimer::singleShot(0, window_.get(), [&] {
            QFileDialog* chooser = nullptr;
            if (!WaitFor([&] {
                    chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                    return chooser != nullptr && chooser->isVisible();
                })) {
                return;
            }
            title = chooser->windowTitle();
            use(*chooser);
        });
        QTest::mouseClick(pages().general->browse.caption, Qt::LeftButton);
        return title;
    }
};

TEST_F(DestinationChooser, TakesThePickedFolderOrTheHomeFolder) {
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const fs::path picked = folder_.path() / "picked";
    fs::create_directory(picked);
    auto* destination = pages().general->txtPath;
    struct Case {
        const char* what;
        std::function<void(QFileDialog&)> use;
        std::string after;
    } const cases[] = {
        {"a folder typed into the chooser",
         [&](QFileDialog& chooser) {
             auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
             ASSERT_NE(name, nullptr);
             name->selectAll();
             // It opens on the destination, where the folder is.
             QTest::keyClicks(name, QStringLiteral("picked"));
             auto* buttons = chooser.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
             ASSERT_NE(buttons, nullptr);
             QPushButton* choose = buttons->button(QDialogButtonBox::Open);
             ASSERT_NE(choose, nullptr);
             QTest::mouseClick(choose, Qt::LeftButton);
         },
         picked.string()},
        {"the chooser cancelled",
         [](QFileDialog& chooser) { QTest::keyClick(&chooser, Qt::Key_Escape); }, home},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        destination->setText(QString::fromStdString(folder_.path().string()));
        EXPECT_EQ(Browse(c.use), QStringLiteral("Selecione o diret\u00f3rio"));
        EXPECT_EQ(destination->text().toStdString(), c.after);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the chooser stayed";
    }
}

} // namespace
} // namespace tavrel::test
