#include "platform/vcl/Timer.h"

#include "platform/vcl/Handlers.h"

namespace vcl {

TTimer::TTimer(QWidget *parent) : QWidget(parent) {
  setVisible(false);
  setAttribute(Qt::WA_DontShowOnScreen);
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, [this] { RunHandler([this] { emit timeout(); }); });
  Restart();
}

void TTimer::SetInterval(int milliseconds) {
  timer_.setInterval(milliseconds);
  Restart();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_)
    return;
  enabled_ = enabled;
  Restart();
}

void TTimer::Restart() {
  if (enabled_ && timer_.interval() > 0)
    timer_.start();
  else
    timer_.stop();
}

} // namespace vcl
