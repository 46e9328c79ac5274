/*
 * Connects the theme's pictures to the hover feedback. ResetPics puts each button's normal picture
 * back, and InstallHoverPictures registers every button and its caption, so that a move over
 * either resets all pictures and then shows that button's hover picture. The picture arrays are
 * read at fixed offsets: a main button i uses slot i normally and i + 4 on hover, action and small
 * buttons share slots 0 and 1, and the other buttons use i and i + 2.
 */
#include "app/hover_pictures.h"

#include "app/hover_feedback.h"
#include "app/window_theme.h"

#include <QLabel>

namespace tavrel::app {
namespace {

// Every pointer move resets the pictures: leave those already shown alone, so
// that a move repaints nothing that did not change.
void Show(QLabel* image, const QPixmap& picture) {
    // Equal cache keys mean the label already shows this very pixmap, so it is not set again; a
    // null label is skipped.
    if (image != nullptr && image->pixmap().cacheKey() != picture.cacheKey()) {
        ShowPicture(image, picture);
    }
}

} // namespace

void ResetPics(const WindowTheme& theme, const ThemeTargets& targets) {
    const ThemePictures& pictures = theme.pictures();
    for (std::size_t i = 0; i < targets.imgMainBtn.size(); ++i) {
        Show(targets.imgMainBtn[i], pictures.picMainBtn[i]);
    }
    for (std::size_t i = 0; i < targets.imgAct.size(); ++i) {
        // Every action button shares the first picture. imgPeq is indexed with imgAct's size, so
        // it must have at least as many labels.
        Show(targets.imgAct[i], pictures.picAct[0]);
        Show(targets.imgPeq[i], pictures.picPeq[0]);
    }
    for (std::size_t i = 0; i < targets.imgOther.size(); ++i) {
        Show(targets.imgOther[i], pictures.picOther[i]);
    }
}

void InstallHoverPictures(HoverFeedback& hover, const WindowTheme& theme,
                          const ThemeTargets& targets) {
    // The theme is held by reference and must outlive the hover feedback; the targets are captured
    // by value.
    hover.setPictures([&theme] { return theme.themeLoaded(); },
                      [&theme, targets] { ResetPics(theme, targets); });
    // A missing control or image is simply not registered.
    const auto give = [&](QLabel* control, QLabel* image, const QPixmap* picture) {
        if (control != nullptr && image != nullptr) {
            // The picture is kept as a pointer into the theme's pictures and read on each move.
            // The pixmap in that slot at the time of the move is shown.
            hover.addPictureControl(control, [image, picture] { Show(image, *picture); });
        }
    };
    const ThemePictures& pictures = theme.pictures();
    for (std::size_t i = 0; i < targets.imgMainBtn.size(); ++i) {
        give(targets.imgMainBtn[i], targets.imgMainBtn[i], &pictures.picMainBtn[i + 4]);
        // A move over the caption shows the hover picture on the button's image, not on the
        // caption.
        give(targets.lblMain[i], targets.imgMainBtn[i], &pictures.picMainBtn[i + 4]);
    }
    for (std::size_t i = 0; i < targets.imgAct.size(); ++i) {
        give(targets.imgAct[i], targets.imgAct[i], &pictures.picAct[1]);
        give(targets.lblBtn[i], targets.imgAct[i], &pictures.picAct[1]);
        give(targets.imgPeq[i], targets.imgPeq[i], &pictures.picPeq[1]);
        give(targets.lblPeq[i], targets.imgPeq[i], &pictures.picPeq[1]);
    }
    for (std::size_t i = 0; i < targets.imgOther.size(); ++i) {
        // Only the other buttons take their hover picture at i + 2, after their two normal
        // pictures.
        give(targets.imgOther[i], targets.imgOther[i], &pictures.picOther[i + 2]);
    }
}

} // namespace tavrel::app
