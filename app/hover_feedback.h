#pragma once

#include <QObject>
#include <functional>
#include <map>
#include <set>

class QLabel;
class QWidget;

namespace tavrel::persist {
class LanguageStrings;
}

namespace tavrel::app {

// What the pointer over the window shows: the hint of a hinted control in the
// hint label, cleared over a page's or the window's own background; and, while
// a theme is loaded, the hover picture of the button under the pointer.
class HoverFeedback : public QObject {
    Q_OBJECT
  public:
    HoverFeedback(QLabel& lblStats, const persist::LanguageStrings& texts);

    // Over this control the hint label shows the text of the language line.
    void addHint(QWidget* control, int languageLine);
    // A background: the pointer over it clears the hint and the hover picture.
    void addBackground(QWidget* background);
    // Over this control the picture step runs first: reset every picture,
    // then give the control its hover picture (done by the theme's pictures).
    void addPictureControl(QWidget* control, std::function<void()> showHover);
    // Puts the normal pictures back; runs only while a theme is loaded.
    void setPictures(std::function<bool()> themeLoaded, std::function<void()> resetPics);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void track(QWidget* widget);

    QLabel& lblStats_;
    const persist::LanguageStrings& texts_;
    std::map<QObject*, int> hints_;
    std::map<QObject*, std::function<void()>> pictures_;
    std::set<QObject*> backgrounds_;
    std::function<bool()> themeLoaded_ = [] { return false; };
    std::function<void()> resetPics_ = [] {};
};

} // namespace tavrel::app
