#include "AutoHide.h"

namespace bar {

void AutoHide::MouseEnter() {
  window_.SetTimerEnabled(false);
  if (window_.Top() < kDockingDistance)
    window_.SetTop(0);
}

void AutoHide::MouseLeave() {
  if (popupOpen_)
    return;
  window_.SetTimerEnabled(true);
}

void AutoHide::Tick() {
  if (popupOpen_)
    return;
  const int top = window_.Top();
  const int height = window_.Height();
  if (top <= 0 && top >= LowestTop(height))
    window_.SetTop(top - kSlideStep);
}

void AutoHide::PopupOpened() {
  popupOpen_ = true;
  window_.SetTimerEnabled(false);
}

void AutoHide::PopupClosed(bool pointerOverBar) {
  popupOpen_ = false;
  if (pointerOverBar)
    MouseEnter();
  else
    MouseLeave();
}

} // namespace bar
