/*
 * Polls after a minimise request and puts away a bar that never left the screen.
 */
#include "bar/MinimizeCheck.h"

namespace bar {

void MinimizeCheck::Requested() {
  waiting_ = true;
  checks_ = 0;
  window_.SetMinimizeCheckTimerEnabled(true);
}

void MinimizeCheck::Cancel() {
  waiting_ = false;
  window_.SetMinimizeCheckTimerEnabled(false);
}

void MinimizeCheck::Check() {
  if (!waiting_) {
    window_.SetMinimizeCheckTimerEnabled(false);
    return;
  }
  if (!window_.StillOnScreen()) {
    Cancel();
    return;
  }
  // Ticks 1 to 39 return here; the 40th, about 2 s in, goes on.
  if (++checks_ < kMinimizeChecks)
    return;
  Cancel();
  window_.PutAway();
}

} // namespace bar
