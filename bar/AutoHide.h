#pragma once

#include <chrono>

namespace bar {

// The top-edge auto-hide of the main window: a bar docked at the top edge
// slides up out of sight once the pointer leaves it, leaving a strip of
// kVisibleStrip pixels, and comes back at once when the pointer touches it.
// Whether the bar is hidden is read from its position; nothing else is kept.
inline constexpr std::chrono::milliseconds kTickInterval{50};
// On mouse enter, a bar whose top is less than this snaps to top 0.
inline constexpr int kDockingDistance = 50;
// Upward move per tick.
inline constexpr int kSlideStep = 2;
// The bar moves only while its top is at or above LowestTop(height).
inline constexpr int kVisibleStrip = 5;
constexpr int LowestTop(int height) {
  return kVisibleStrip - height;
}

// What the rule needs of the window: its outer top and height in screen
// pixels (the top may be negative), moving it, and its tick timer.
class AutoHideWindow {
public:
  virtual ~AutoHideWindow() = default;
  virtual int Top() const = 0;
  virtual int Height() const = 0;
  virtual void SetTop(int top) = 0;
  virtual void SetTimerEnabled(bool enabled) = 0;

protected:
  AutoHideWindow() = default;
  AutoHideWindow(const AutoHideWindow &) = default;
  AutoHideWindow &operator=(const AutoHideWindow &) = default;
};

class AutoHide {
public:
  explicit AutoHide(AutoHideWindow &window) : window_(window) {}

  // The pointer entered the window or one of its controls.
  void MouseEnter();
  // The pointer left the window or one of its controls.
  void MouseLeave();
  // One tick of the timer.
  void Tick();

  // The engine box's drop-down list opened or closed. Opening the list makes
  // the toolkit report a leave while the user is still working with the bar,
  // so while it is open the bar stays put; when it closes, where the pointer
  // is decides, as an enter or a leave.
  void PopupOpened();
  void PopupClosed(bool pointerOverBar);
  bool IsPopupOpen() const { return popupOpen_; }

private:
  AutoHideWindow &window_;
  bool popupOpen_ = false;
};

} // namespace bar
