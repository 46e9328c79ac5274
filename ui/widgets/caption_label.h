#pragma once

#include <QLabel>

namespace tavrel::ui {

// A label with no background of its own that reports clicks: the captions of
// check boxes, option buttons and image buttons.
class CaptionLabel : public QLabel {
    Q_OBJECT
  public:
    explicit CaptionLabel(const QString& text = {}, QWidget* parent = nullptr);

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    bool pressed_ = false;
};

} // namespace tavrel::ui
