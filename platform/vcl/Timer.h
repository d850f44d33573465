#pragma once

#include <QBasicTimer>
#include <QWidget>

class QTimerEvent;

namespace vcl {

// A timer declared in a form's layout like any other component. It is a
// widget only so the layout file can hold it; it never shows.
class TTimer : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
public:
  explicit TTimer(QWidget *parent = nullptr);

  int Interval() const { return interval_; }
  void SetInterval(int milliseconds);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // While nothing its ticks read can change, an enabled timer may rest: it
  // stays enabled but wakes no one until Wake() (or SetEnabled()) starts its
  // ticks again. Wake() on a timer that is not resting changes nothing.
  void Rest();
  void Wake();
  bool Resting() const { return resting_; }

signals:
  // Each tick; an exception from the handler goes to the exception report.
  void timeout();

protected:
  // The ticks come straight to the timer, not through a QTimer's own
  // signal: a hidden bar wakes twenty times a second for them.
  void timerEvent(QTimerEvent *event) override;

private:
  void Restart();

  QBasicTimer ticks_;
  int interval_ = 1000;
  bool enabled_ = true;
  bool resting_ = false;
};

} // namespace vcl
