#include "app/hover_feedback.h"

#include "persist/language_strings.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

namespace tavrel::app {

namespace {

// A move that a control did not take goes on to its parent: only a move over
// no child is a move over the background itself.
bool OverBackgroundItself(QObject* watched, QEvent* event) {
    const auto* widget = static_cast<QWidget*>(watched);
    const auto* move = static_cast<QMouseEvent*>(event);
    return widget->childAt(move->position().toPoint()) == nullptr;
}

} // namespace

HoverFeedback::HoverFeedback(QLabel& lblStats, const persist::LanguageStrings& texts)
    : QObject(&lblStats), lblStats_(lblStats), texts_(texts) {}

void HoverFeedback::track(QWidget* widget) {
    // Mouse moves without a pressed button reach a widget only with tracking.
    widget->setMouseTracking(true);
    widget->removeEventFilter(this);
    widget->installEventFilter(this);
}

void HoverFeedback::addHint(QWidget* control, int languageLine) {
    hints_[control] = languageLine;
    track(control);
}

void HoverFeedback::addBackground(QWidget* background) {
    backgrounds_.insert(background);
    track(background);
}

void HoverFeedback::addPictureControl(QWidget* control, std::function<void()> showHover) {
    pictures_[control] = std::move(showHover);
    track(control);
}

void HoverFeedback::setPictures(std::function<bool()> themeLoaded,
                                std::function<void()> resetPics) {
    themeLoaded_ = std::move(themeLoaded);
    resetPics_ = std::move(resetPics);
}

bool HoverFeedback::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove) {
        return false;
    }
    if (const auto picture = pictures_.find(watched); picture != pictures_.end()) {
        if (themeLoaded_()) {
            resetPics_();
            picture->second();
        }
    }
    if (const auto hint = hints_.find(watched); hint != hints_.end()) {
        lblStats_.setText(QString::fromStdString(texts_.line(hint->second)));
    } else if (backgrounds_.count(watched) != 0 && OverBackgroundItself(watched, event)) {
        lblStats_.clear();
        if (themeLoaded_()) {
            resetPics_();
        }
    }
    return false;
}

} // namespace tavrel::app
