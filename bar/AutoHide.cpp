#include "bar/AutoHide.h"

namespace bar {

void AutoHide::MouseEnter(Arrival arrival) {
  window_.SetTimerEnabled(false);
  settled_ = false;
  if (arrival == Arrival::Entered && TopFromEdge() < kDockingDistance)
    Ask(0);
}

void AutoHide::MouseLeave() {
  if (IsPopupOpen())
    return;
  // Only the slide's own steps are checked: the pointer may have dragged
  // the bar since the enter.
  asked_.reset();
  window_.SetTimerEnabled(true);
}

void AutoHide::Tick() {
  if (IsPopupOpen() || settled_)
    return;
  const int top = TopFromEdge();
  if (asked_ && top != *asked_) {
    // Not there yet, or the window manager will not have it there.
    settled_ = window_.MoveHeld();
    return;
  }
  if (top <= 0 && top >= LowestTop(window_.Height()))
    Ask(top - kSlideStep);
}

void AutoHide::Stop() {
  window_.SetTimerEnabled(false);
  asked_.reset();
  settled_ = false;
}

void AutoHide::PutAway() {
  settled_ = false;
  Ask(0);
  window_.SetTimerEnabled(true);
}

void AutoHide::Ask(int topFromEdge) {
  asked_ = topFromEdge;
  window_.SetTop(window_.EdgeTop() + topFromEdge);
}

void AutoHide::PopupOpened() {
  ++openPopups_;
  window_.SetTimerEnabled(false);
}

void AutoHide::PopupClosed(bool pointerOverBar) {
  if (openPopups_ == 0 || --openPopups_ > 0)
    return;
  if (pointerOverBar)
    MouseEnter();
  else
    MouseLeave();
}

bool AutoHide::AtRest() const {
  if (IsPopupOpen() || settled_)
    return true;
  const int top = TopFromEdge();
  if (asked_ && top != *asked_)
    return false; // still waiting for the window manager's answer
  return top > 0 || top < LowestTop(window_.Height());
}

} // namespace bar
