// Every text of every language that comes with the program fits the control
// that shows it, in every window: the main window with each of its pages, the
// window picker and the about window. Measured with the fonts the windows
// use, on a private display.
#include "app/about_window.h"
#include "app/frm_main.h"
#include "app/page_buttons.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_window_system.h"
#include "tests/app/gui_test_support.h"
#include "tests/theme/text_area.h"
#include "triggers/window_picker.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavrel::test {
namespace {

namespace fs = std::filesystem;

// Names a control in a failure message by its object name, or by its class name when it has none,
// then the text in quotes; an empty text leaves just the name and "".
std::string Describe(const QWidget& widget, const QString& text) {
    return (widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                          : widget.objectName())
               .toStdString() +
           " \"" + text.toStdString() + "\"";
}

// Line edits, combo boxes and every QAbstractButton (check boxes and option buttons among them)
// count as controls a label's text must not run under; labels and plain widgets do not.
bool IsInput(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractButton*>(widget) != nullptr;
}

// What does not fit among the visible controls of a window: a label whose
// text is wider or, word-wrapped, taller than the label; a text that runs out
// of the control that holds it or under a box, list or button beside it; a
// check box or option button too narrow for its caption; a list too narrow
// for one of its entries.
std::vector<std::string> Misfits(QWidget& window) {
    std::vector<std::string> misfits;
    // isVisibleTo is judged against the window, so controls on a page that is not current are
    // skipped, while those on the current page count.
    const auto visible = [&window](const QWidget* w) { return w->isVisibleTo(&window); };
    // findChildren searches recursively, so controls nested in pages and group boxes are checked
    // as well.
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!visible(widget)) {
            continue;
        }
        if (auto* list = qobject_cast<QComboBox*>(widget)) {
            // Every entry, not only the one shown: a user chooses among them.
            QStyleOptionComboBox option;
            // The style option is filled from the combo box itself, so sizeFromContents adds the
            // same frame, arrow and margins the style draws for it; editable changes those margins
            // too.
            option.initFrom(list);
            option.editable = list->isEditable();
            for (int entry = 0; entry < list->count(); ++entry) {
                const QString text = list->itemText(entry);
                // Needed width is the entry's text advance plus what the style adds around it: if
                // the style added 30 px to a 90 px text, a 110 px wide box would be reported as
                // needing 120.
                const QSize needed = list->style()->sizeFromContents(
                    QStyle::CT_ComboBox, &option,
                    QSize(list->fontMetrics().horizontalAdvance(text),
                          list->fontMetrics().height()),
                    list);
                if (needed.width() > list->width()) {
                    misfits.push_back(Describe(*list, text) + " needs " +
                                      std::to_string(needed.width()) + " px, has " +
                                      std::to_string(list->width()));
                }
            }
            continue;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // A button's size hint includes its indicator and caption, so a check box whose
            // caption does not fit fails here; buttons without text are passed over.
            if (!button->text().isEmpty() && button->sizeHint().width() > button->width()) {
                misfits.push_back(Describe(*button, button->text()) + " needs " +
                                  std::to_string(button->sizeHint().width()) + " px, has " +
                                  std::to_string(button->width()));
            }
            continue;
        }
        auto* label = qobject_cast<QLabel*>(widget);
        if (label == nullptr || label->text().isEmpty()) {
            continue;
        }
        // contentsRect leaves out the frame and margins, so this is the space the label really
        // lays its text into.
        const QRect area = label->contentsRect();
        const QRect text = TextArea(*label);
        // Width is checked for every label, since even wrapped text overflows on a word longer
        // than the label; height only for wrapped labels, whose text grows downward when lines are
        // broken.
        if (text.width() > area.width() || (label->wordWrap() && text.height() > area.height())) {
            misfits.push_back(Describe(*label, label->text()) + " needs " +
                              std::to_string(text.width()) + "x" + std::to_string(text.height()) +
                              " px, has " + std::to_string(area.width()) + "x" +
                              std::to_string(area.height()));
            // A label already too small is reported once; the checks against its holder would only
            // repeat the same fault.
            continue;
        }
        QWidget* holder = label->parentWidget();
        // The text rectangle is in the label's coordinates; shifting by the label's position puts
        // it in the holder's, matching holder->rect() and the siblings' geometry: text at (2,3) in
        // a label at (40,100) lies at (42,103).
        const QRect placed = text.translated(label->pos());
        // Catches a label big enough in itself that sticks out past its parent, where the parent
        // clips it.
        if (!holder->rect().contains(placed)) {
            misfits.push_back(Describe(*label, label->text()) + " runs out of its " +
                              holder->metaObject()->className());
            continue;
        }
        // Only siblings under the same parent are compared, since only their geometry shares the
        // coordinates of placed; controls in other containers are not checked against this label.
        for (QWidget* other : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Only the text's rectangle must stay clear, so a wide label overlapping a box beside
            // it passes as long as its text ends before the box.
            if (other != label && IsInput(other) && visible(other) &&
                other->geometry().intersects(placed)) {
                misfits.push_back(Describe(*label, label->text()) + " runs under " +
                                  Describe(*other, QString()));
            }
        }
    }
    return misfits;
}

// Picker handler that does nothing and picks no window (a default WindowId), so showing the picker
// only lays out its texts.
class NoPick final : public triggers::PickHandler {
  public:
    void PointerMoved() override {}
    void EraseHighlight() override {}
    platform::WindowId PickWindowUnderCursor() override { return {}; }
    void CaptureWindow(platform::WindowId) override {}
};

// Parameterised by a language file name; each test begins with the main window shown in that
// language, read from the source tree's data folder.
class ShippedLanguage : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        window_ = std::make_unique<app::frmMain>(platform::MakeX11Backend(),
                                                 platform::MakeX11WindowSystem());
        window_->languages().setProgramFolder(std::string(TAVREL_SOURCE_DIR) + "/data");
        window_->languages().language() = GetParam();
        window_->languages().LoadChosenLanguage();
        // An empty first string is taken as no language file loaded; stopping here keeps the test
        // from measuring empty texts, which would find nothing wrong.
        ASSERT_FALSE(texts().line(1).empty()) << "no language file for " << GetParam();
        window_->move(20, 20);
        window_->show();
        // Waiting until the window is exposed lets the layout settle on its final sizes before
        // anything is measured.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    const persist::LanguageStrings& texts() { return window_->languageStrings(); }

    std::unique_ptr<app::frmMain> window_;
};

TEST_P(ShippedLanguage, EveryTextOfTheMainWindowFitsOnEveryPage) {
    // Each of the four pages is chosen by clicking its page button; the assertion makes sure the
    // page really switched, since Misfits looks only at visible controls.
    for (std::size_t page = 0; page < 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        QTest::mouseClick(window_->pageButtons().lblMain[page], Qt::LeftButton);
        ASSERT_TRUE(window_->pages().pages()[page]->isVisible());
        // Each misfit is a separate non-fatal failure, so every overflowing text is listed and the
        // remaining pages are still checked.
        for (const std::string& misfit : Misfits(*window_)) {
            ADD_FAILURE() << misfit;
        }
    }
}

TEST_P(ShippedLanguage, EveryTextOfTheWindowPickerFits) {
    NoPick handler;
    const auto windowSystem = platform::MakeX11WindowSystem();
    // The picker is given the fixture window's language strings, so it shows the language under
    // test.
    auto* picker = new triggers::frmCross(texts(), handler, *windowSystem);
    picker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    for (const std::string& misfit : Misfits(*picker)) {
        ADD_FAILURE() << misfit;
    }
    picker->close();
}

TEST_P(ShippedLanguage, EveryTextOfTheAboutWindowFits) {
    // The about window reads its texts from the same loaded language and is parented to the main
    // window.
    app::frmAbout about(texts(), window_.get());
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    for (const std::string& misfit : Misfits(about)) {
        ADD_FAILURE() << misfit;
    }
}

// Every language file the program comes with.
std::vector<std::string> ShippedLanguages() {
    std::vector<std::string> names;
    // Each file ending in .lng gives one parameter, its name without the extension; other files
    // are ignored, and the order is the directory's.
    for (const auto& entry :
         fs::directory_iterator(fs::path(TAVREL_SOURCE_DIR) / "data/language")) {
        if (entry.path().extension() == ".lng") {
            names.push_back(entry.path().stem().string());
        }
    }
    return names;
}

// The language name itself becomes the test's name, so a failure shows which language it concerns.
INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguage, ::testing::ValuesIn(ShippedLanguages()),
                         [](const ::testing::TestParamInfo<std::string>& language) {
                             return language.param;
                         });

} // namespace
} // namespace tavrel::test
