#include "app/page_buttons.h"
#include "tests/persist/window_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <algorithm>
#include <map>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

// Lines "<prefix>1" to "<prefix><count>", in CR LF.
std::string Numbered(const std::string& prefix, int count) {
    // For example, Numbered("A", 2) gives "A1\r\nA2\r\n".
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
        bytes += prefix + std::to_string(i) + "\r\n";
    }
    return bytes;
}

class LanguageWindow : public ProgramWindow {
  protected:
    void SetUp() override {
        ProgramWindow::SetUp();
        Put(File("language/A.lng"), Numbered("A", 88));
        // 50 lines saved by a Linux editor, one with leading blanks.
        std::string b = "B1\nB2\nB3\nB4\n   B5\n";
        for (int i = 6; i <= 50; ++i) {
            b += "B" + std::to_string(i) + "\n";
        }
        Put(File("language/B.lng"), b);
        // Listing comes after both files exist, so the list holds A and B with nothing selected.
        window_->languages().ListLanguages();
        ShowPage(3);
    }

    QComboBox* List() { return pages().program->cboIdioma; }
    QString Title() { return window_->windowTitle(); }
    QString Caption(QLabel* label) { return label->text(); }
    app::GeneralPage& General() { return *pages().general; }
};

TEST_F(LanguageWindow, ListingShowsTheNamesAndSelectsNone) {
    QStringList names;
    for (int i = 0; i < List()->count(); ++i) {
        names << List()->itemText(i);
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"A", "B"}));
    // -1 means listing selects no entry, so no language is applied.
    EXPECT_EQ(List()->currentIndex(), -1);
    EXPECT_EQ(Title(), "Tavrel Screenshot - ") << "no language applied yet";
}

TEST_F(LanguageWindow, ChoosingALanguageChangesTheWindowAtOnce) {
    // What holds texts outside the window (menus, the tray tip) registers a
    // setter; it runs after the window has its new title.
    QString menuText, tip;
    window_->languages().addTextSetter([&](const persist::LanguageStrings& texts) {
        menuText = QString::fromStdString(texts.line(88));
        tip = window_->windowTitle();
    });

    Choose(List(), "A");

    EXPECT_EQ(window_->languages().language(), "A");
    EXPECT_EQ(Caption(General().titleLabel()), "A1");
    EXPECT_EQ(Caption(General().lblDestino), "A5");
    EXPECT_EQ(Caption(General().lblCapPadrao), "A7");
    EXPECT_EQ(Caption(pages().resize->standard.caption), "A7");
    EXPECT_EQ(Caption(pages().program->startInTray.caption), "A29");
    EXPECT_EQ(Caption(window_->actionButtons().lblBtn[0]), "A34");
    EXPECT_EQ(Caption(window_->pageButtons().lblMain[1]), "A36");
    EXPECT_EQ(Caption(window_->actionButtons().lblBtn[2]), "A36");
    EXPECT_EQ(Caption(window_->pageButtons().lblMain[3]), "A38");
    EXPECT_EQ(Title(), "Tavrel Screenshot - A78");
    EXPECT_EQ(menuText, "A88");
    EXPECT_EQ(tip, "Tavrel Screenshot - A78");
}

TEST_F(LanguageWindow, ShortFileShowsWhatItHasAndNothingOfTheFormerLanguage) {
    Choose(List(), "A");
    Choose(List(), "B");

    EXPECT_EQ(window_->languages().language(), "B");
    EXPECT_EQ(Caption(General().titleLabel()), "B1");
    EXPECT_EQ(Caption(General().lblDestino), "   B5") << "leading blanks are kept";
    EXPECT_EQ(Caption(window_->actionButtons().lblBtn[2]), "B36");
    EXPECT_EQ(Title(), "Tavrel Screenshot - ");
    EXPECT_EQ(window_->languageStrings().line(51), "");
    EXPECT_EQ(window_->languageStrings().line(88), "");
}

TEST_F(LanguageWindow, FailedCaptureAfterAFileWithoutTheFailureLineShowsTheProgramsOwnText) {
    Put(File("language/Full.lng"), Numbered("F", 89));
    List()->clear();
    window_->languages().ListLanguages();
    // A destination that does not exist, so the capture fails and the title reports it.
    const QString missing = QString::fromStdString((folder_.path() / "missing").string());
    General().txtPath->setText(missing);

    Choose(List(), "Full");
    // Clicking action button 2 starts a capture, which fails on the missing folder.
    QTest::mouseClick(window_->actionButtons().lblBtn[2], Qt::LeftButton);
    // The language's failure text, then why this capture failed.
    ASSERT_TRUE(Title().startsWith("Tavrel Screenshot - F89 - ")) << Title().toStdString();
    ASSERT_TRUE(Title().contains(missing)) << Title().toStdString();

    Choose(List(), "A"); // 88 lines: no failure text of its own
    QTest::mouseClick(window_->actionButtons().lblBtn[2], Qt::LeftButton);
    EXPECT_TRUE(Title().contains(missing)) << Title().toStdString();
    EXPECT_FALSE(Title().contains("F89")) << Title().toStdString();
}

TEST_F(LanguageWindow, AFileWhoseExtensionIsInCapitalsOpensAsListed) {
    // An extension in capitals is still listed as X, and choosing it loads its captions and title.
    Put(File("language/X.LNG"), Numbered("X", 88));
    List()->clear();
    window_->languages().ListLanguages();
    Choose(List(), "X");

    EXPECT_EQ(window_->languages().language(), "X");
    EXPECT_EQ(Caption(General().lblDestino), "X5");
    EXPECT_EQ(Title(), "Tavrel Screenshot - X78");
}

TEST_F(LanguageWindow, LanguageWhoseFileWentAwayChangesNothing) {
    Choose(List(), "A");
    // B.lng is removed after listing, so B stays in the list.
    fs::remove(File("language/B.lng"));
    Choose(List(), "B");

    // The list shows B, yet the language and captions stay those of A.
    EXPECT_EQ(List()->currentText(), "B");
    EXPECT_EQ(window_->languages().language(), "A");
    EXPECT_EQ(Caption(General().lblDestino), "A5");
}

TEST_F(LanguageWindow, StartupFallsBackToPortuguese) {
    Put(File("language/Portugues.lng"), Numbered("P", 88));
    List()->addItem(QStringLiteral("Portugues"));
    // language() hands back a reference, so this sets a configured name that has no file.
    window_->languages().language() = "Deutsch";

    // ChooseLanguage only decides, here picking the fallback; LoadChosenLanguage then applies it
    // and selects it in the list.
    const persist::LanguageChoice choice = window_->languages().ChooseLanguage();
    window_->languages().LoadChosenLanguage();

    EXPECT_EQ(choice.outcome, persist::LanguageChoice::Outcome::Select);
    EXPECT_EQ(window_->languages().language(), "Portugues");
    EXPECT_EQ(List()->currentText(), "Portugues");
    EXPECT_EQ(Caption(General().lblDestino), "P5");
}

TEST_F(LanguageWindow, ChoosingWhileAutoCaptureRunsShowsTheIdleWord) {
    Choose(List(), "A");
    // An interval of 60 and the auto capture box set to 1, so clicking button 2 starts a run that
    // keeps going.
    pages().capture->txtSeg->setText(QStringLiteral("60"));
    pages().capture->autoCapture.box->setValue(1);
    QTest::mouseClick(window_->actionButtons().lblBtn[2], Qt::LeftButton);
    ASSERT_TRUE(window_->commands().running());
    ASSERT_EQ(Title(), "Tavrel Screenshot - A79");

    Put(File("language/C.lng"), Numbered("C", 88));
    List()->clear();
    window_->languages().ListLanguages();
    Choose(List(), "C");

    EXPECT_EQ(Title(), "Tavrel Screenshot - C78");
    EXPECT_TRUE(window_->commands().running());
}

TEST_F(LanguageWindow, AboutWindowTakesItsTexts) {
    Choose(List(), "A");
    QWidget about;
    QLabel version(&about), author(&about), site(&about), descriptionCaption(&about),
        description(&about);
    app::ApplyAboutLanguage({&about, &version, &author, &site, &descriptionCaption, &description},
                            window_->languageStrings());
    EXPECT_EQ(about.windowTitle(), "A71");
    EXPECT_EQ(version.text(), "A72");
    EXPECT_EQ(description.text(), "A76");
}

// The shipped languages on the real window: every caption filled, and none
// running out of its box or into a neighbouring field.
class ShippedLanguageWindow : public ProgramWindow,
                              public testing::WithParamInterface<const char*> {};

TEST_P(ShippedLanguageWindow, CaptionsAreFilledAndFit) {
    const std::string name = GetParam();
    fs::copy_file(fs::path(TAVREL_SOURCE_DIR) / "data/language" / (name + ".lng"),
                  File("language/" + name + ".lng"));
    // Wrapped captions may take as many lines as their design texts take.
    std::map<QLabel*, int> designHeights;
    for (QLabel* label : window_->findChildren<QLabel*>()) {
        // Heights are measured before any language is applied, so they reflect the design texts.
        designHeights[label] = label->heightForWidth(label->width());
    }
    window_->languages().ListLanguages();
    ShowPage(3);
    Choose(pages().program->cboIdioma, QString::fromStdString(name));

    std::vector<QLabel*> captions;
    for (QLabel* label : window_->findChildren<QLabel*>()) {
        // Labels with no text or holding only "...", "-" or "+" are not captions and are skipped.
        if (!label->text().isEmpty() && label->text() != "..." && label->text() != "-" &&
            label->text() != "+") {
            captions.push_back(label);
        }
    }
    // Requiring at least 40 captions keeps a nearly empty window from passing.
    ASSERT_GE(captions.size(), 40U);
    for (QLabel* label : captions) {
        const std::string text = label->text().toStdString();
        const QRect box = label->geometry();
        QWidget* parent = label->parentWidget();
        // The label must end within its parent's width.
        EXPECT_LE(box.right(), parent->width()) << text;
        // A wrapped caption may grow to its box height or its design height, whichever is larger;
        // an unwrapped one must fit its text on one line within its content width.
        if (label->wordWrap()) {
            EXPECT_LE(label->heightForWidth(box.width()),
                      std::max(box.height(), designHeights[label]))
                << text;
        } else {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                      label->contentsRect().width())
                << text;
        }
        // No direct sibling that is a line edit, combo box, check box or radio button may overlap
        // the label's box.
        for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const bool field = qobject_cast<QLineEdit*>(sibling) != nullptr ||
                               qobject_cast<QComboBox*>(sibling) != nullptr ||
                               qobject_cast<QCheckBox*>(sibling) != nullptr ||
                               qobject_cast<QRadioButton*>(sibling) != nullptr;
            EXPECT_FALSE(field && sibling->geometry().intersects(box))
                << text << " runs into a " << sibling->metaObject()->className();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguageWindow,
                         testing::Values("Portugues", "English", "Espanol"));

} // namespace
} // namespace tavrel::test
