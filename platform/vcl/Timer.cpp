/*
 * Settles three settings, enabled, resting and interval, into one timer that runs or stands still.
 * The setters, Rest and Wake change a field and then call Restart, the one place that starts or
 * stops the ticks.
 */
#include "platform/vcl/Timer.h"

#include "platform/base/Handlers.h"

#include <QTimerEvent>

namespace vcl {

TTimer::TTimer(QWidget *parent) : QWidget(parent) {
  setVisible(false);
  setAttribute(Qt::WA_DontShowOnScreen);
  Restart();
}

void TTimer::SetInterval(int milliseconds) {
  interval_ = milliseconds;
  Restart();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_)
    return;
  enabled_ = enabled;
  // A rest does not outlive a switch: a timer turned off while resting ticks when turned on again.
  resting_ = false;
  Restart();
}

void TTimer::Rest() {
  if (!enabled_)
    return;
  resting_ = true;
  Restart();
}

void TTimer::Wake() {
  if (!resting_)
    return;
  resting_ = false;
  Restart();
}

void TTimer::timerEvent(QTimerEvent *event) {
  if (event->timerId() != ticks_.timerId()) {
    QWidget::timerEvent(event);
    return;
  }
  RunHandler([this] { emit timeout(); });
}

void TTimer::Restart() {
  if (enabled_ && !resting_ && interval_ > 0)
    ticks_.start(interval_, this);
  else
    ticks_.stop();
}

} // namespace vcl
