#include "bar/AutoHide.h"

#include <utility>

namespace bar {

void AutoHide::MouseEnter(Arrival arrival) {
  window_.SetTimerEnabled(false);
  settled_ = false;
  dragStarted_ = false;
  const bool letGo = std::exchange(inMoveLoop_, false) || arrival == Arrival::GrabEnded;
  if (!letGo && TopFromEdge() < kDockingDistance)
    Ask(0);
}

void AutoHide::MouseLeave(bool buttonHeld) {
  // A move loop may end where the bar does not hear it (fvwm's, over its
  // frame): any other leave ends it.
  inMoveLoop_ = std::exchange(dragStarted_, false) && buttonHeld;
  if (inMoveLoop_)
    return;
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
  if (top <= 0 && top >= LowestTop(window_.ClientHeight()))
    Ask(top - kSlideStep);
}

void AutoHide::DragStarted() {
  dragStarted_ = true;
  window_.SetTimerEnabled(false);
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
  window_.SetClientTop(window_.EdgeTop() + topFromEdge);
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
  return top > 0 || top < LowestTop(window_.ClientHeight());
}

} // namespace bar
