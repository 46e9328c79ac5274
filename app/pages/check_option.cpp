/*
 * Pairs a small square control with a caption label placed just after it on the same row. The
 * square is 195 twips on each side, converted to pixels. The caption starts 5 pixels past the
 * square and 1 pixel higher, and adjustSize sizes it to its text. A check option's caption toggles
 * its box, while a radio caption gets no click link here.
 */
#include "app/pages/check_option.h"

#include "ui/twips.h"

namespace tavrel::app {
namespace {
constexpr int kBoxSize = 195; // twips

ui::CaptionLabel* MakeCaption(const QString& text, int x, int y, QWidget* parent) {
    auto* caption = new ui::CaptionLabel(text, parent);
    caption->move(x + ui::TwipsToPixels(kBoxSize) + 5, y - 1);
    caption->adjustSize();
    return caption;
}
} // namespace

CheckOption MakeCheckOption(const QString& caption, int x, int y, QWidget* parent) {
    CheckOption option;
    option.box = new ui::CheckBox(parent);
    option.box->setGeometry(x, y, ui::TwipsToPixels(kBoxSize), ui::TwipsToPixels(kBoxSize));
    option.caption = MakeCaption(caption, x, y, parent);
    // The box is the receiver, so the connection goes away when the box is destroyed.
    QObject::connect(option.caption, &ui::CaptionLabel::clicked, option.box,
                     &ui::CheckBox::toggleValue);
    return option;
}

RadioOption MakeRadioOption(const QString& caption, int x, int y, QWidget* parent) {
    RadioOption option;
    // No click connection is made, so clicking this caption does not select the button.
    option.button = new QRadioButton(parent);
    option.button->setGeometry(x, y, ui::TwipsToPixels(kBoxSize), ui::TwipsToPixels(kBoxSize));
    option.caption = MakeCaption(caption, x, y, parent);
    return option;
}

} // namespace tavrel::app
