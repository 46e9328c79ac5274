/*
 * Creates a small button as two widgets on parent: a framed image label 300 by 315 twips at x, y
 * in pixels, and a centred caption with a hand cursor laid exactly over it, which takes the
 * clicks.
 */
#include "app/pages/small_button.h"

#include "ui/twips.h"

namespace tavrel::app {

SmallButton MakeSmallButton(const QString& caption, int x, int y, QWidget* parent) {
    SmallButton button;
    button.image = new QLabel(parent);
    button.image->setGeometry(x, y, ui::TwipsToPixels(300), ui::TwipsToPixels(315));
    button.image->setFrameShape(QFrame::StyledPanel);
    button.caption = new ui::CaptionLabel(caption, parent);
    button.caption->setGeometry(button.image->geometry());
    button.caption->setAlignment(Qt::AlignCenter);
    button.caption->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace tavrel::app
