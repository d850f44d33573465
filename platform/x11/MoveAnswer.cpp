#include "platform/x11/MoveAnswer.h"

namespace x11 {
namespace {

// A window manager still moving the window after this many readings (an
// animation, a fight with another client) has answered with the last one.
constexpr int kMostReadings = 8;

} // namespace

void MoveAnswer::Asked(QPoint place) {
  asked_ = place;
  lastReading_.reset();
  held_.reset();
  readings_ = 0;
}

void MoveAnswer::Forget() {
  asked_.reset();
  lastReading_.reset();
  held_.reset();
}

MoveAnswer::Verdict MoveAnswer::Read(QPoint real) {
  if (!asked_)
    return Verdict::Nothing;
  if (real == *asked_) {
    Forget();
    return Verdict::Arrived;
  }
  if (real == lastReading_ || ++readings_ >= kMostReadings) {
    asked_.reset();
    lastReading_.reset();
    held_ = real;
    return Verdict::Held;
  }
  lastReading_ = real;
  return Verdict::Pending;
}

} // namespace x11
