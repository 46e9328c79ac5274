#pragma once

#include <QObject>
#include <QTimer>

namespace tavrel::ui {

// A timer with an enabled flag and a period of 0 to 65535 ms. A period of 0
// never ticks, however long the timer is enabled (a zero Qt timer would fire
// on every pass of the event loop instead).
class Timer : public QObject {
    Q_OBJECT
  public:
    explicit Timer(QObject* parent = nullptr) : QObject(parent) {
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &Timer::tick);
    }

    bool enabled() const { return enabled_; }
    int interval() const { return interval_; }

    void setEnabled(bool enabled) {
        enabled_ = enabled;
        update();
    }
    void setInterval(int milliseconds) {
        interval_ = milliseconds < 0 ? 0 : (milliseconds > 65535 ? 65535 : milliseconds);
        update();
    }

  signals:
    void tick();

  private:
    void update() {
        if (enabled_ && interval_ > 0) {
            timer_.start(interval_);
        } else {
            timer_.stop();
        }
    }

    QTimer timer_;
    bool enabled_ = false;
    int interval_ = 0;
};

} // namespace tavrel::ui
