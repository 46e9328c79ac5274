#pragma once

#include "ui/widgets/caption_label.h"

#include <QLabel>
#include <QObject>
#include <array>

namespace tavrel::app {

// The column of four page buttons: a picture with its caption over the lower
// part. A click on either chooses the page.
class PageButtons : public QObject {
    Q_OBJECT
  public:
    explicit PageButtons(QWidget* window);

    std::array<QLabel*, 4> imgMainBtn{};
    std::array<ui::CaptionLabel*, 4> lblMain{};

  signals:
    void pageChosen(int index);
};

// The three capture buttons along the bottom: only the captions take clicks.
class ActionButtons : public QObject {
    Q_OBJECT
  public:
    explicit ActionButtons(QWidget* window);

    std::array<QLabel*, 3> imgAct{};
    std::array<ui::CaptionLabel*, 3> lblBtn{};

  signals:
    void clicked(int index);
};

} // namespace tavrel::app
