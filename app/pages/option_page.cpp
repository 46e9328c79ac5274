/*
 * Builds the common frame of each option page: a hidden panel sized from twips, with a large title
 * at its top left and a sunken line under it. Subclasses use the protected helpers to show message
 * boxes whose text and title come from lines of the loaded language, to apply a field correction
 * returned by the capture rules, and to place translucent labels given in pixels.
 */
#include "app/pages/option_page.h"

#include "capture/option_rules.h"
#include "persist/language_strings.h"
#include "ui/twips.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/message_box.h"

namespace tavrel::app {
namespace {
// Every page shares this width in twips; only the height is passed per page.
constexpr int kPageWidthTwips = 5895;
} // namespace

OptionPage::OptionPage(const QString& title, int heightTwips, const persist::LanguageStrings& texts,
                       QWidget* parent)
    : QWidget(parent), texts_(texts), title_(new QLabel(title, this)), line_(new QLabel(this)) {
    resize(ui::TwipsToPixels(kPageWidthTwips), ui::TwipsToPixels(heightTwips));
    setFont(ui::DesignFont(9));
    title_->setFont(ui::DesignFont(14.25, true));
    title_->move(0, 0);
    title_->adjustSize();
    line_->setFrameShape(QFrame::HLine);
    line_->setFrameShadow(QFrame::Sunken);
    line_->setGeometry(0, ui::TwipsToPixels(360), ui::TwipsToPixels(5535), ui::TwipsToPixels(45));
    // A page starts hidden, and its owner decides when it shows.
    hide();
}

void OptionPage::showMessage(int textLine, bool errorIcon) {
    ui::ShowMessage(this, QString::fromStdString(texts_.line(textLine)),
                    QString::fromStdString(texts_.line(persist::line::kMessageTitle)),
                    errorIcon ? ui::MessageIcon::Error : ui::MessageIcon::Information);
}

void OptionPage::applyCorrection(QLineEdit* field, const capture::FieldCorrection& correction) {
    // A messageLine of zero means the correction has no message; any message is shown before the
    // field's text changes.
    if (correction.messageLine != 0) {
        showMessage(correction.messageLine,
                    correction.icon == capture::FieldCorrection::Icon::Error);
    }
    if (correction.newText) {
        field->setText(QString::fromStdString(*correction.newText));
    }
}

QLabel* OptionPage::addLabel(const QString& text, int x, int y, int width, int height) {
    auto* label = new QLabel(text, this);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // A negative width asks for a label sized to its text; with a width given, only heights above
    // 20 pixels wrap, so the default 16 stays one line.
    if (width < 0) {
        label->move(x, y);
        label->adjustSize();
    } else {
        label->setGeometry(x, y, width, height);
        label->setWordWrap(height > 20);
    }
    return label;
}

} // namespace tavrel::app
