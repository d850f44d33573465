#pragma once

namespace bar {

// What the check needs of the main window: whether it is still on screen,
// a timer that gives the window manager time to answer, and a way to put
// the bar out of the way.
class MinimizeCheckWindow {
public:
  virtual ~MinimizeCheckWindow() = default;

  // The window is mapped and can be seen (not iconified, not withdrawn).
  virtual bool StillOnScreen() const = 0;
  // A timer that calls Check() every kMinimizeCheckInterval.
  virtual void SetMinimizeCheckTimerEnabled(bool enabled) = 0;
  virtual void PutAway() = 0;

protected:
  MinimizeCheckWindow() = default;
  MinimizeCheckWindow(const MinimizeCheckWindow &) = default;
  MinimizeCheckWindow &operator=(const MinimizeCheckWindow &) = default;
};

// The minimise button never does nothing. Some window managers have no
// minimised state and ignore the request (herbstluftwm), and without one
// nobody takes a window away: a bar that stays on screen all the time the
// window manager has to answer is put away at the top edge instead, where
// its strip brings it back. Seen off screen once, it was minimised, even if
// brought back at once (from a taskbar).
inline constexpr int kMinimizeCheckIntervalMs = 50;
// Two seconds: a compositing window manager on a busy machine can take more
// than half of one to answer.
inline constexpr int kMinimizeChecks = 40;

class MinimizeCheck {
public:
  explicit MinimizeCheck(MinimizeCheckWindow &window) : window_(window) {}

  // The application was asked to minimise.
  void Requested();
  // The bar was brought back: nothing to put away.
  void Cancel();
  // The check timer fired.
  void Check();

private:
  MinimizeCheckWindow &window_;
  bool waiting_ = false;
  int checks_ = 0;
};

} // namespace bar
