/*
 * Tests the about window by opening it over a shown owner widget and checking what it displays.
 * OpenAbout queues a zero-delay timer before calling ShowAbout. The timer's callback finds the
 * window as the active modal widget, copies its title and label texts into a Seen, notes any label
 * whose text does not fit, and closes the window. The tests compare these values against texts
 * built by English().
 */
#include "app/about_window.h"
#include "persist/language_strings.h"
#include "tests/app/gui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavrel::test {
namespace {

// What one opening of the about window showed.
struct Seen {
    bool shownModal = false;
    QString title;
    QStringList captions; // version, author, site, description captions; description
    QString version;
    QString name;
    QStringList cutOff; // labels whose text does not fit their box or the window
};

Seen OpenAbout(QWidget& owner, const persist::LanguageStrings& texts) {
    Seen seen;
    QTimer::singleShot(0, &owner, [&] {
        app::frmAbout* about = nullptr;
        // If the window never becomes visible, the callback returns early and Seen keeps its
        // defaults, so shownModal stays false and the test fails.
        const bool shown = WaitFor([&] {
            about = qobject_cast<app::frmAbout*>(QApplication::activeModalWidget());
            return about != nullptr && about->isVisible();
        });
        if (!shown) {
            return;
        }
        seen.shownModal = about->isModal();
        seen.title = about->windowTitle();
        seen.captions = {about->lblVersao->text(), about->lblCriado->text(), about->lblSite->text(),
                         about->lblAboutDesc->text(), about->lblDesc->text()};
        seen.version = about->lblVerVal->text();
        seen.name = about->lblDiretorio->text();
        // Each label counts as cut off if its text needs more room than its box has, or if its box
        // reaches outside the window's rect.
        for (QLabel* label : about->findChildren<QLabel*>()) {
            const QRect box = label->geometry();
            // Wrapped labels are measured by the height they need at their box's width. Other
            // labels are measured by the width of their text on one line. For example, a
            // 120-pixel-wide box holding text that advances 130 pixels is cut off.
            const int needed = label->wordWrap()
                                   ? label->heightForWidth(box.width())
                                   : label->fontMetrics().horizontalAdvance(label->text());
            const bool fits = label->wordWrap() ? needed <= box.height() : needed <= box.width();
            if (!fits || !about->rect().contains(box)) {
                seen.cutOff << label->objectName();
            }
        }
        // Closing the window lets ShowAbout return, and only then is seen returned.
        about->close();
    });
    app::ShowAbout(&owner, texts);
    return seen;
}

persist::LanguageStrings English() {
    persist::LanguageStrings texts;
    texts.setLine(71, "About Tavrel Screenshot");
    texts.setLine(72, "Version:");
    texts.setLine(73, "Created by:");
    texts.setLine(74, "Website:");
    texts.setLine(75, "Description:");
    texts.setLine(76, "With Tavrel Screenshot you can capture images of windows and games by "
                      "pressing a single key. It supports several image formats and automatic "
                      "resizing");
    return texts;
}

class AboutWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        owner_.setGeometry(40, 40, 300, 200);
        owner_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
    }
    QWidget owner_;
};

TEST_F(AboutWindow, ShowsTheVersionAndTheTextsOfTheLanguage) {
    const Seen seen = OpenAbout(owner_, English());
    EXPECT_TRUE(seen.shownModal);
    // The version does not come from the texts; the second test shows it unchanged when the texts
    // change.
    EXPECT_EQ(seen.version, "1.2.34 beta");
    EXPECT_EQ(seen.name, "Tavrel Screenshot");
    EXPECT_EQ(seen.title, "About Tavrel Screenshot");
    EXPECT_EQ(seen.captions, QStringList({"Version:", "Created by:", "Website:", "Description:",
                                          QString::fromStdString(English().line(76))}));
    EXPECT_TRUE(seen.cutOff.isEmpty()) << seen.cutOff.join(QLatin1Char(' ')).toStdString();
}

TEST_F(AboutWindow, EachOpeningTakesTheLanguageChosenByThen) {
    persist::LanguageStrings texts = English();
    ASSERT_EQ(OpenAbout(owner_, texts).title, "About Tavrel Screenshot");
    texts.setLine(71, "Sobre o Tavrel Screenshot");
    texts.setLine(72, "Versão:");
    // An empty line leaves its label empty.
    texts.setLine(76, "");
    const Seen again = OpenAbout(owner_, texts);
    EXPECT_EQ(again.title, "Sobre o Tavrel Screenshot");
    // value() gives an empty string when the index is out of range, so a short list fails the
    // comparison instead of crashing.
    EXPECT_EQ(again.captions.value(0), QStringLiteral("Versão:"));
    EXPECT_EQ(again.captions.value(4), QString());
    EXPECT_EQ(again.version, "1.2.34 beta");
}

} // namespace
} // namespace tavrel::test
