// The theme on the real main window, in the test process on a private display.
#include "app/frm_main.h"
#include "app/page_buttons.h"
#include "app/window_theme.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_window_system.h"
#include "tests/app/gui_test_support.h"
#include "tests/theme/text_area.h"
#include "ui/widgets/caption_label.h"
#include "ui/widgets/check_box.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

// Readable colours in failure messages.
inline void PrintTo(const QColor& colour, std::ostream* out) {
    *out << colour.name(QColor::HexArgb).toStdString();
}

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;
using app::ThemeTargets;
using app::WindowTheme;

// A distinct colour for each picture line of a test theme.
QColor LineColour(int line) {
    return QColor(line * 12, 250 - line * 9, (line * 53) % 256);
}

// The design's colours, shown while no theme has been applied.
const QColor kDesignWindow(0x70, 0x82, 0x96);
const QColor kDesignTitle(0x2B, 0x3C, 0x48);
const QColor kDesignButtonText(0x38, 0x50, 0x61);

// Creates any missing parent folders first, then writes the bytes unchanged in binary mode,
// replacing any file of that name.
void WriteText(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A picture file's name ending and the format written into it.
struct PictureFormat {
    // WriteTheme uses these defaults, a PNG file named .png, for every line the formats map does
    // not name.
    std::string extension = ".png";
    const char* format = "PNG";
};

// Writes a theme whose picture n is a plain picture of LineColour(n);
// brokenLine names a missing file instead.
void WriteTheme(const fs::path& folder, const std::string& name,
                const std::vector<std::string>& colours, int brokenLine = 0,
                const std::map<int, PictureFormat>& formats = {}) {
    std::string text;
    for (int line = 1; line <= 18; ++line) {
        // A line missing from formats falls back to PictureFormat's defaults, so only the lines a
        // test names get another file type.
        const auto format = formats.contains(line) ? formats.at(line) : PictureFormat{};
        const std::string file = name + "/p" + std::to_string(line) + format.extension;
        QImage picture(line == 1 ? QSize(550, 405) : QSize(120, 100), QImage::Format_RGB32);
        picture.fill(LineColour(line));
        fs::create_directories(folder / name);
        // Every picture file is written, even for brokenLine, so a broken theme fails only because
        // its text names a file that is not there.
        ASSERT_TRUE(picture.save(QString::fromStdString((folder / file).string()), format.format));
        // The broken line names missing.png, which is never written to the folder.
        text += (line == brokenLine ? "missing.png" : file) + "\r\n";
    }
    // Colour lines are copied as given: an empty string gives an empty line, and the number of
    // colour lines is whatever the caller passes.
    for (const std::string& colour : colours) {
        text += colour + "\r\n";
    }
    WriteText(folder / (name + ".txt"), text);
}

// Reads the Active colour group explicitly, so the answer is the same whether or not the test
// window has focus.
QColor TextColour(const QWidget* label) {
    return label->palette().color(QPalette::Active, QPalette::WindowText);
}
QColor BackColour(const QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}
// The top-left pixel of the pixmap the label holds, read without drawing, so it works for images
// that something else covers on screen.
QColor PictureColour(const QLabel* image) {
    return image->pixmap().toImage().pixelColor(0, 0);
}

class ThemeWindow : public ::testing::Test {
  protected:
    // Each test gets a fresh main window on the X11 backend and window system, shown and exposed
    // before the targets are gathered, so grabs read drawn pixels.
    void SetUp() override {
        // The test program's folder has no themes: the window starts in its
        // design look.
        window_ = std::make_unique<app::frmMain>(platform::MakeX11Backend(),
                                                 platform::MakeX11WindowSystem());
        window_->move(20, 20);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        // The labels and check boxes the theme paints; the tests pass them to VerificarTema and
        // read them back.
        targets_ = app::ThemeTargetsOf(*window_);
    }

    // What the window shows at a point of its client area.
    QColor Shown(QPoint point) { return window_->grab().toImage().pixelColor(point); }
    // Maps a point inside the control, two pixels in by default, to window coordinates and grabs
    // the whole window. The result is what is drawn there, including anything that lies over the
    // control.
    QColor Shown(const QWidget* control, QPoint offset = {2, 2}) {
        return Shown(control->mapTo(window_.get(), offset));
    }

    // The look of a window no theme has touched: the background at (545, 300), no pictures on the
    // page buttons, the design's title colour and the design colour of the first page button's
    // caption.
    void ExpectDesignLook() {
        EXPECT_EQ(Shown(QPoint(545, 300)), kDesignWindow);
        for (QLabel* image : targets_.imgMainBtn) {
            EXPECT_TRUE(image->pixmap().isNull());
        }
        for (QLabel* title : targets_.titles) {
            EXPECT_EQ(TextColour(title), kDesignTitle);
        }
        EXPECT_EQ(TextColour(targets_.lblMain[0]), kDesignButtonText);
    }

    // Themes written here reach the window only through a WindowTheme built on this folder.
    TempFolder folder_;
    std::unique_ptr<app::frmMain> window_;
    ThemeTargets targets_;
};

// FinishStartup runs with no theme folder beside the test program, so the list holds only the
// built-in Default entry and the design look stays.
TEST_F(ThemeWindow, StartsWithoutThemeWhenTheFolderIsMissing) {
    window_->FinishStartup();
    QComboBox* list = window_->pages().program->cboTema;
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->currentText(), "Default");
    EXPECT_FALSE(window_->theme().themeLoaded());
    ExpectDesignLook();
}

// Five colour lines, the third empty, checked picture by picture and colour by colour after
// VerificarTema applies the theme to the targets.
TEST_F(ThemeWindow, AppliesEveryPictureAndColour) {
    WriteTheme(folder_.path(), "Test", {"112233", "FFFFFF", "", "0000FF", "00FF00"});
    // Read before the theme is applied, to show later that the theme changed a colour the design
    // had set otherwise.
    const QColor captionBefore = TextColour(window_->pages().program->startInTray.caption);
    // A WindowTheme of its own on the test folder; the window's own theme object plays no part
    // here.
    WindowTheme theme(folder_.path());

    theme.VerificarTema("Test", targets_);

    EXPECT_TRUE(theme.themeLoaded());
    // Where nothing covers it, the window shows its background picture.
    EXPECT_EQ(Shown(QPoint(545, 300)), LineColour(1));
    // Offset (100, 1) lies inside the first line image, away from its edges.
    EXPECT_EQ(Shown(targets_.imgLine[0], {100, 1}), LineColour(2));
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Shown(targets_.imgMainBtn[i]), LineColour(3 + 2 * static_cast<int>(i)));
        EXPECT_EQ(PictureColour(targets_.imgLine[i]), LineColour(2));
    }
    for (QLabel* image : targets_.imgAct) {
        EXPECT_EQ(Shown(image), LineColour(11));
    }
    // Only the first small button is read on screen; all of them are checked through their
    // pixmaps.
    EXPECT_EQ(Shown(targets_.imgPeq[0], {1, 1}), LineColour(13));
    for (QLabel* image : targets_.imgPeq) {
        EXPECT_EQ(PictureColour(image), LineColour(13));
    }
    EXPECT_EQ(Shown(targets_.imgOther[0]), LineColour(15));
    EXPECT_EQ(Shown(targets_.imgOther[1]), LineColour(17));

    // Colours: BBGGRR, FFFFFF is white and an empty line black.
    for (QLabel* label : targets_.optionLabels) {
        // BBGGRR: "112233" becomes red 0x33, green 0x22, blue 0x11.
        EXPECT_EQ(TextColour(label), QColor(0x33, 0x22, 0x11)) << label->text().toStdString();
    }
    for (QLabel* label : targets_.lblMain) {
        EXPECT_EQ(TextColour(label), QColor(Qt::white));
    }
    for (QLabel* label : targets_.lblBtn) {
        EXPECT_EQ(TextColour(label), QColor(Qt::white));
    }
    for (QLabel* label : targets_.lblPeq) {
        EXPECT_EQ(TextColour(label), QColor(Qt::white));
    }
    // The empty third colour line gives black.
    EXPECT_EQ(TextColour(targets_.lblStats), QColor(Qt::black));
    for (QLabel* title : targets_.titles) {
        // "0000FF" read as BBGGRR is pure red.
        EXPECT_EQ(TextColour(title), QColor(Qt::red));
    }
    for (QWidget* box : targets_.checkBoxes) {
        // The fifth colour, "00FF00", is pure green and becomes the check boxes' background, which
        // they fill themselves to show it.
        EXPECT_EQ(BackColour(box), QColor(Qt::green));
        EXPECT_TRUE(box->autoFillBackground());
    }
    // The start-up captions too, whatever the design gave them.
    EXPECT_NE(captionBefore, QColor(0x33, 0x22, 0x11));
    EXPECT_EQ(TextColour(window_->pages().program->startInTray.caption), QColor(0x33, 0x22, 0x11));
    EXPECT_EQ(TextColour(window_->pages().program->startWithSession.caption),
              QColor(0x33, 0x22, 0x11));
}

// A control added to a page and left out of the theme would keep the design's
// colours, dark on a dark theme: every check box and every caption of a check
// box or option button takes the theme's colours.
TEST_F(ThemeWindow, EveryCheckBoxAndCaptionOfThePagesIsThemed) {
    // True when the widget is one of the pointers in the list. Comparing by address means any
    // control left out of the targets fails below.
    const auto themed = [](const auto& list, const QWidget* widget) {
        return std::find(list.begin(), list.end(), widget) != list.end();
    };
    // Walks every option page's children, so a control later added to any page is caught without
    // being named here.
    for (app::OptionPage* page : window_->pages().pages()) {
        for (ui::CheckBox* box : page->findChildren<ui::CheckBox*>()) {
            EXPECT_TRUE(themed(targets_.checkBoxes, box)) << box->objectName().toStdString();
        }
        for (ui::CaptionLabel* caption : page->findChildren<ui::CaptionLabel*>()) {
            // A caption may be themed as a small button caption instead of an option caption; only
            // a caption in neither list fails.
            if (!themed(targets_.lblPeq, caption)) {
                EXPECT_TRUE(themed(targets_.optionLabels, caption))
                    << caption->text().toStdString();
            }
        }
    }
    // The capture page's monitor label is also checked by name.
    EXPECT_TRUE(themed(targets_.optionLabels, window_->pages().capture->lblMonitors));
}

// Theme pictures of other formats load too, and so does a file whose name
// does not tell its format.
TEST_F(ThemeWindow, PicturesOfAnyReadableFormatLoad) {
    WriteTheme(folder_.path(), "Formats", {"000000", "000000", "000000", "000000", "000000"}, 0,
               {{1, {".bmp", "BMP"}},
                {3, {".jpg", "JPEG"}},
                {5, {".bmp", "PNG"}},
                {7, {".png", "BMP"}},
                {9, {".ppm", "PPM"}}});
    WindowTheme theme(folder_.path());

    theme.VerificarTema("Formats", targets_);

    ASSERT_TRUE(theme.themeLoaded());
    // The BMP background is lossless, so the exact colour is expected.
    EXPECT_EQ(Shown(QPoint(545, 300)), LineColour(1));
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QColor expected = LineColour(3 + 2 * static_cast<int>(i));
        const QColor shown = Shown(targets_.imgMainBtn[i]);
        // JPEG keeps a plain colour within a step or two.
        EXPECT_LE(std::abs(shown.red() - expected.red()) +
                      std::abs(shown.green() - expected.green()) +
                      std::abs(shown.blue() - expected.blue()),
                  i == 0 ? 8 : 0)
            << shown.name().toStdString() << " " << expected.name().toStdString();
    }
}

TEST_F(ThemeWindow, AThemeFileWhoseExtensionIsInCapitalsLoadsAsListed) {
    WriteTheme(folder_.path(), "Test", {"112233", "FFFFFF", "", "0000FF", "00FF00"});
    // Only the theme text's extension changes case; the pictures stay as written.
    fs::rename(folder_.path() / "Test.txt", folder_.path() / "Test.TXT");
    QComboBox* list = window_->pages().program->cboTema;
    // Cleared first, so the list holds just what ListThemes puts there: Default at index 0, then
    // the folder's themes.
    list->clear();
    window_->pages().program->ListThemes(folder_.path());
    // Index 1 shows that the capital extension was recognised and left out of the listed name.
    ASSERT_EQ(list->findText("Test"), 1);
    WindowTheme theme(folder_.path());

    // Passes the name exactly as listed, so the theme must load by that name even though its file
    // ends in .TXT.
    theme.VerificarTema(list->itemText(1), targets_);

    EXPECT_TRUE(theme.themeLoaded());
    EXPECT_EQ(Shown(QPoint(545, 300)), LineColour(1));
    EXPECT_EQ(TextColour(targets_.titles[0]), QColor(Qt::red));
}

TEST_F(ThemeWindow, BrokenThemeLoadsDefaultIntoTheSlotsOnly) {
    WriteTheme(folder_.path(), "Default", {"000000", "000000", "000000", "000000", "000000"});
    WriteTheme(folder_.path(), "Broken", {"FFFFFF", "FFFFFF", "FFFFFF", "FFFFFF", "FFFFFF"},
               /*brokenLine=*/7);
    WindowTheme theme(folder_.path());

    theme.VerificarTema("Broken", targets_);

    // themeLoaded is true because Default loaded in Broken's place, yet nothing is applied and the
    // window keeps its design look.
    EXPECT_TRUE(theme.themeLoaded());
    ExpectDesignLook();
    // The slots hold "Default", for the hover pictures.
    EXPECT_EQ(theme.pictures().picMainBtn[2].toImage().pixelColor(0, 0), LineColour(7));
    // The colour is Default's black, not the white that Broken asked for.
    EXPECT_EQ(theme.colours().colorText, 0);
}

TEST_F(ThemeWindow, NothingLoadsWhenDefaultFailsToo) {
    // Default carries four colour lines where the working themes carry five, and no Dark theme is
    // written, so both loads fail.
    WriteTheme(folder_.path(), "Default", {"000000", "000000", "000000", "000000"});
    WindowTheme theme(folder_.path());

    theme.VerificarTema("Dark", targets_);

    EXPECT_FALSE(theme.themeLoaded());
    ExpectDesignLook();
}

// Two of the files differ only in the case of their names, to show how the listing treats them.
TEST(ThemeList, ListsDefaultFirstThenTheFolderInItsOrder) {
    TempFolder folder;
    for (const char* name : {"default.txt", "Default.txt", "Dark.txt", "Ocean.txt"}) {
        WriteText(folder.path() / name, "x");
    }
    // The expected list is the built-in Default entry followed by ListThemeNames' result, so the
    // page must keep the folder listing's order.
    std::vector<QString> expected = {"Default"};
    for (const std::string& name : persist::ListThemeNames(folder.path())) {
        expected.push_back(QString::fromStdString(name));
    }
    persist::LanguageStrings texts;
    app::ProgramPage page(texts, nullptr);

    page.ListThemes(folder.path());

    std::vector<QString> listed;
    for (int i = 0; i < page.cboTema->count(); ++i) {
        listed.push_back(page.cboTema->itemText(i));
    }
    // The list equals 1 plus the number of names ListThemeNames returns, and the total is 4, so
    // one of the four files is not listed separately.
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(listed.size(), 4U); // "default" is a theme of its own
    EXPECT_EQ(page.cboTema->currentIndex(), 0);
}

TEST(ThemeList, ChoosingAThemeAfterStartupShowsTheRestartNotice) {
    TempFolder folder;
    WriteText(folder.path() / "Dark.txt", "x");
    persist::LanguageStrings texts;
    // The page takes the notice text from the language strings; it is set here so that the message
    // can be matched.
    texts.setLine(66, "Takes effect at the next start.");
    app::ProgramPage page(texts, nullptr);
    bool startupDone = false;
    // The page watches this flag; while it is false, filling the list and setting its index, as
    // the configuration does, raise nothing.
    page.watchStartup(startupDone);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    MessageCatcher messages;

    // Filling the list and changing the index before startup is done must raise no message.
    page.ListThemes(folder.path());
    page.cboTema->setCurrentIndex(1); // as reading the configuration does
    page.cboTema->setCurrentIndex(0);
    EXPECT_TRUE(messages.messages().empty());

    // From here on, a change in the list counts as the user's choice.
    startupDone = true;
    page.cboTema->setFocus();
    // A key press in the focused list moves from Default to Dark, as a user choosing a theme
    // would.
    QTest::keyClick(page.cboTema, Qt::Key_Down);
    // Waits until a message is caught rather than checking at once.
    ASSERT_TRUE(WaitFor([&] { return !messages.messages().empty(); }));
    EXPECT_EQ(page.cboTema->currentText(), "Dark");
    EXPECT_EQ(messages.messages()[0].text, "Takes effect at the next start.");
    EXPECT_EQ(messages.messages()[0].title, "Restart");
    // The notice only informs; it is not an error.
    EXPECT_FALSE(messages.messages()[0].error);
}

// The relative luminance of a colour and the contrast ratio of two colours, as
// the accessibility guidelines for text define them.
double Luminance(QColor colour) {
    // Linearises one channel given in 0..1: values at or under 0.03928 are divided by 12.92, the
    // rest go through the 2.4 power curve.
    auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // Weights green most; white gives 1 and black gives 0.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}
double Contrast(QColor a, QColor b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The lighter luminance over the darker, each plus 0.05, so the ratio runs from 1 for equal
    // colours up to 21 for white on black: (1 + 0.05) / (0 + 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The themes that come with the program, as the build draws them.
class ShippedTheme : public ThemeWindow, public ::testing::WithParamInterface<const char*> {
  protected:
    // The themes the build writes into its own output folder, not the test's temporary folder.
    fs::path ThemeFolder() const { return fs::path(TAVREL_BUILD_DIR) / "theme"; }
};

// CarregarTema fills the picture slots without touching the window, so the sizes are compared with
// the controls as the design laid them out.
TEST_P(ShippedTheme, HasEveryPictureSizedToItsControl) {
    WindowTheme theme(ThemeFolder());
    ASSERT_TRUE(theme.CarregarTema(GetParam()));
    const app::ThemePictures& pictures = theme.pictures();

    // The background must match the whole window.
    EXPECT_EQ(pictures.picBackground.size(), window_->size());
    EXPECT_EQ(pictures.picLine.size(), targets_.imgLine[0]->size());
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pictures.picMainBtn[i].size(), targets_.imgMainBtn[i]->size());
        // Each page button's hover picture, at i + 4, is the same size as its normal one and must
        // differ from it.
        EXPECT_EQ(pictures.picMainBtn[i + 4].size(), targets_.imgMainBtn[i]->size());
        EXPECT_NE(pictures.picMainBtn[i].toImage(), pictures.picMainBtn[i + 4].toImage());
    }
    EXPECT_EQ(pictures.picAct[0].size(), targets_.imgAct[0]->size());
    EXPECT_EQ(pictures.picAct[1].size(), targets_.imgAct[0]->size());
    // Slot 0 is the normal action picture and slot 1 the hover one; the two must differ.
    EXPECT_NE(pictures.picAct[0].toImage(), pictures.picAct[1].toImage());
    EXPECT_EQ(pictures.picPeq[0].size(), targets_.imgPeq[0]->size());
    EXPECT_EQ(pictures.picPeq[1].size(), targets_.imgPeq[0]->size());
    EXPECT_NE(pictures.picPeq[0].toImage(), pictures.picPeq[1].toImage());
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pictures.picOther[i].size(), targets_.imgOther[i]->size());
        // The two other images keep their pictures at i and i + 2, each pair the same size and
        // different.
        EXPECT_EQ(pictures.picOther[i + 2].size(), targets_.imgOther[i]->size());
        EXPECT_NE(pictures.picOther[i].toImage(), pictures.picOther[i + 2].toImage());
    }
}

TEST_P(ShippedTheme, TextsReadWellOnWhatIsBehindThem) {
    WindowTheme theme(ThemeFolder());
    // Applies the theme to the window, so the grabs below show it.
    theme.VerificarTema(GetParam(), targets_);
    ASSERT_TRUE(theme.themeLoaded());
    // The contrast ratio each text must reach against what is shown behind it.
    constexpr double kReadable = 4.5;

    // Each text against the window as shown beside it, in a margin of its
    // label that the text does not reach.
    struct Text {
        const char* what;
        QLabel* label;
        // A point inside the label's rectangle where no text is drawn, so the grab shows the
        // background.
        QPoint behind; // in the label
    };
    // The title is read 4 pixels beyond its right edge, the status near its right end, and the
    // others near their left edge.
    const std::vector<Text> texts = {
        {"title", targets_.titles[0], {targets_.titles[0]->width() + 4, 4}},
        {"option caption", targets_.optionLabels[0], {2, 1}},
        {"status", targets_.lblStats, {targets_.lblStats->width() - 3, 6}},
        {"page button caption", targets_.lblMain[0], {2, 10}},
        {"action caption", targets_.lblBtn[0], {2, 10}},
        {"small button caption", targets_.lblPeq[0], {2, 10}},
    };
    for (const Text& text : texts) {
        const QColor behind = Shown(text.label, text.behind);
        EXPECT_GE(Contrast(TextColour(text.label), behind), kReadable)
            << text.what << " on " << behind.name().toStdString();
    }
    // The buttons' captions stay readable under the pointer.
    app::ShowPicture(targets_.imgAct[0], theme.pictures().picAct[1]);
    // Puts the hover pictures on the first action button and first page button directly, without
    // moving the pointer, and checks their captions against them.
    app::ShowPicture(targets_.imgMainBtn[0], theme.pictures().picMainBtn[4]);
    EXPECT_GE(Contrast(TextColour(targets_.lblBtn[0]), Shown(targets_.lblBtn[0], {2, 10})),
              kReadable);
    EXPECT_GE(Contrast(TextColour(targets_.lblMain[0]), Shown(targets_.lblMain[0], {2, 10})),
              kReadable);
}

TEST_P(ShippedTheme, EveryCaptionOfEveryPageReadsWellOnWhatIsDrawnBehindIt) {
    WindowTheme theme(ThemeFolder());
    theme.VerificarTema(GetParam(), targets_);
    ASSERT_TRUE(theme.themeLoaded());
    // Real texts, so that each caption covers what it covers for a user.
    window_->languages().setProgramFolder(std::string(TAVREL_SOURCE_DIR) + "/data");
    window_->languages().language() = "English";
    window_->languages().LoadChosenLanguage();
    constexpr double kReadable = 4.5;
    const app::ThemePictures& pictures = theme.pictures();

    for (std::size_t page = 0; page < 4; ++page) {
        // Clicking page button n shows option page n; the assertion confirms that this page is the
        // one visible.
        QTest::mouseClick(targets_.lblMain[page], Qt::LeftButton);
        ASSERT_TRUE(window_->pages().pages()[page]->isVisible());
        // The buttons' pictures as shown normally, then under the pointer.
        for (const bool hover : {false, true}) {
            SCOPED_TRACE("page " + std::to_string(page) + (hover ? ", hover pictures" : ""));
            for (std::size_t i = 0; i < 4; ++i) {
                // The hover pictures of the page buttons sit four slots after the normal ones.
                app::ShowPicture(targets_.imgMainBtn[i], pictures.picMainBtn[i + (hover ? 4 : 0)]);
            }
            for (QLabel* image : targets_.imgAct) {
                app::ShowPicture(image, pictures.picAct[hover ? 1 : 0]);
            }
            for (QLabel* image : targets_.imgPeq) {
                app::ShowPicture(image, pictures.picPeq[hover ? 1 : 0]);
            }
            // A disabled caption shows greyed whatever its colour; readers
            // are not asked to read it.
            std::vector<QLabel*> captions;
            // Every visible, enabled label with text in the whole window, not only those on the
            // current page.
            for (QLabel* label : window_->findChildren<QLabel*>()) {
                if (label->isVisible() && label->isEnabled() && !label->text().isEmpty()) {
                    captions.push_back(label);
                }
            }
            // At least one caption must be found, or the check below would pass with nothing
            // checked.
            ASSERT_FALSE(captions.empty());
            // What is drawn behind the captions: the window without them.
            for (QLabel* label : captions) {
                // Hiding the captions and grabbing the window gives the pixels behind their text;
                // they are shown again before the check.
                label->hide();
            }
            const QImage behind = window_->grab().toImage();
            for (QLabel* label : captions) {
                label->show();
            }
            for (QLabel* label : captions) {
                // TextArea gives the rectangle the text covers in label coordinates; it is moved
                // into window coordinates to index the grab.
                const QRect area =
                    TextArea(*label).translated(label->mapTo(window_.get(), QPoint()));
                // The colour of the label's own foreground role, which need not be WindowText.
                const QColor text = label->palette().color(label->foregroundRole());
                // 100 is above the highest possible contrast of 21, so the first pixel always
                // replaces it; an empty area leaves 100 and passes.
                double lowest = 100;
                QColor worst;
                for (int y = area.top(); y <= area.bottom(); ++y) {
                    for (int x = area.left(); x <= area.right(); ++x) {
                        const QColor pixel = behind.pixelColor(x, y);
                        // Keeps the lowest contrast over every pixel of the area, and the pixel
                        // that gave it, for the failure message.
                        if (const double c = Contrast(text, pixel); c < lowest) {
                            lowest = c;
                            worst = pixel;
                        }
                    }
                }
                EXPECT_GE(lowest, kReadable)
                    << "\"" << label->text().toStdString() << "\" in " << text.name().toStdString()
                    << " on " << worst.name().toStdString();
            }
        }
    }
}

// Every ShippedTheme test runs once for each shipped theme, Default and Dark.
INSTANTIATE_TEST_SUITE_P(Themes, ShippedTheme, ::testing::Values("Default", "Dark"));

// The built theme folder holds exactly two themes, listed with Default first.
TEST(ShippedThemes, AreListed) {
    persist::LanguageStrings texts;
    app::ProgramPage page(texts, nullptr);
    page.ListThemes(fs::path(TAVREL_BUILD_DIR) / "theme");
    EXPECT_EQ(page.cboTema->count(), 2);
    EXPECT_EQ(page.cboTema->itemText(0), "Default");
    EXPECT_EQ(page.cboTema->itemText(1), "Dark");
}

} // namespace
} // namespace tavrel::test

namespace tavrel::test {
namespace {

TEST_F(ThemeWindow, TheButtonUnderThePointerShowsItsHoverPicture) {
    // A theme beside the test program, where the window looks for its themes.
    const fs::path folder = app::ProgramThemeFolder();
    // The process id keeps this theme's name apart from those of other test processes writing to
    // the same folder.
    const std::string name = "HoverTest" + std::to_string(::getpid());
    WriteTheme(folder, name, {"112233", "FFFFFF", "", "0000FF", "00FF00"});
    window_->theme().VerificarTema(QString::fromStdString(name), targets_);
    ASSERT_TRUE(window_->theme().themeLoaded());
    const app::ThemePictures& pictures = window_->theme().pictures();
    // True when the label holds that very pixmap: cacheKey tells one pixmap from another, not just
    // their colours.
    const auto shows = [](const QLabel* image, const QPixmap& picture) {
        return image->pixmap().cacheKey() == picture.cacheKey();
    };
    // Moves the real pointer to a point of the widget given in the widget's coordinates.
    const auto pointAt = [&](const QWidget* w, QPoint at) { QCursor::setPos(w->mapToGlobal(at)); };

    // Pointing at action caption 1 should swap only its own image to the hover picture; action
    // image 0 keeps its normal one.
    pointAt(window_->actionButtons().lblBtn[1], {5, 5});
    EXPECT_TRUE(WaitFor([&] { return shows(targets_.imgAct[1], pictures.picAct[1]); }));
    EXPECT_TRUE(shows(targets_.imgAct[0], pictures.picAct[0]));
    pointAt(window_->pageButtons().lblMain[2], {5, 5});
    // Page button 2's hover picture sits in slot 6, that is 2 + 4, and moving there also puts
    // action image 1 back to normal.
    EXPECT_TRUE(WaitFor([&] { return shows(targets_.imgMainBtn[2], pictures.picMainBtn[6]); }));
    EXPECT_TRUE(shows(targets_.imgAct[1], pictures.picAct[0]));
    // The window's own background puts every normal picture back.
    pointAt(window_.get(), {545, 300});
    // Only once the pointer rests on the background does page button 2 return to its normal
    // picture.
    EXPECT_TRUE(WaitFor([&] { return shows(targets_.imgMainBtn[2], pictures.picMainBtn[2]); }));

    // Removes the theme's picture folder and its text file from the program's theme folder.
    fs::remove_all(folder / name);
    fs::remove(folder / (name + ".txt"));
}

} // namespace
} // namespace tavrel::test
