/*
 * Builds the window's two rows of picture buttons, each a framed picture label with a caption
 * label placed over it in twips through PlaceTwips. Four page buttons are stacked down the left
 * edge, and three capture buttons run along the bottom. A click is turned into pageChosen or
 * clicked, carrying the button's index. The window passed in parents every label and this QObject
 * as well.
 */
#include "app/page_buttons.h"

#include "ui/widgets/fonts.h"
#include "ui/widgets/placement.h"

namespace tavrel::app {

PageButtons::PageButtons(QWidget* window) : QObject(window) {
    // The buttons sit 1380 twips apart, 15 more than a picture's 1365 height. Button 2 therefore
    // starts at 2760, and its caption at 2760 + 840 = 3600.
    static constexpr std::array<const char*, 4> kCaptions = {"Geral", "Captura", "Redimensionar",
                                                             "Opções"};
    for (int i = 0; i < 4; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const int top = i * 1380;
        auto* image = new ui::CaptionLabel(QString(), window);
        ui::PlaceTwips(image, 0, top, 1665, 1365);
        image->setFrameShape(QFrame::StyledPanel);
        image->setCursor(Qt::PointingHandCursor);
        auto* caption = new ui::CaptionLabel(QString::fromUtf8(kCaptions[index]), window);
        ui::PlaceTwips(caption, 120, top + 840, 1455, 315);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(ui::DesignFont(11.25, true));
        caption->setCursor(Qt::PointingHandCursor);
        // The picture and the caption emit the same index, so a click anywhere on a button chooses
        // the same page.
        connect(image, &ui::CaptionLabel::clicked, this, [this, i] { emit pageChosen(i); });
        connect(caption, &ui::CaptionLabel::clicked, this, [this, i] { emit pageChosen(i); });
        imgMainBtn[index] = image;
        lblMain[index] = caption;
    }
}

ActionButtons::ActionButtons(QWidget* window) : QObject(window) {
    static constexpr std::array<const char*, 3> kCaptions = {"Item", "Região", "Capturar"};
    static constexpr std::array<int, 3> kImageLefts = {3990, 5400, 6810};
    static constexpr std::array<int, 3> kCaptionLefts = {4140, 5520, 6960};
    for (std::size_t i = 0; i < 3; ++i) {
        // This picture is a plain QLabel with no click handler or hand cursor: on these buttons
        // only the caption reacts.
        auto* image = new QLabel(window);
        ui::PlaceTwips(image, kImageLefts[i], 5280, 1455, 570);
        image->setFrameShape(QFrame::StyledPanel);
        auto* caption = new ui::CaptionLabel(QString::fromUtf8(kCaptions[i]), window);
        // The first caption is 330 twips high and the other two are 315.
        ui::PlaceTwips(caption, kCaptionLefts[i], 5415, 1215, i == 0 ? 330 : 315);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFont(ui::DesignFont(11.25, true));
        caption->setCursor(Qt::PointingHandCursor);
        caption->setObjectName(QStringLiteral("lblBtn%1").arg(i));
        connect(caption, &ui::CaptionLabel::clicked, this,
                [this, i] { emit clicked(static_cast<int>(i)); });
        imgAct[i] = image;
        lblBtn[i] = caption;
    }
}

} // namespace tavrel::app
