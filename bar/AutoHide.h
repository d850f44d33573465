#pragma once

#include <optional>

namespace bar {

// The top-edge auto-hide of the main window: a bar docked at the top edge
// slides up out of sight once the pointer leaves it, leaving a strip of at
// most kMostShownAtRest pixels, and comes back at once when the pointer
// touches it. Whether the bar is hidden is read from its position; nothing
// else is kept.
// On mouse enter, a bar whose top is less than this snaps to top 0.
inline constexpr int kDockingDistance = 50;
// Upward move per tick.
inline constexpr int kSlideStep = 2;
// The bar moves only while its top is at or above LowestTop(height), that
// is while its bottom edge is at least kBottomAtLowestTop pixels down.
inline constexpr int kBottomAtLowestTop = 5;
constexpr int LowestTop(int height) {
  return kBottomAtLowestTop - height;
}
// The last step takes the bottom edge above kBottomAtLowestTop, so a hidden
// bar at rest shows at most this much of itself: 4 pixels when it slid from
// top 0, 3 from an odd top.
inline constexpr int kMostShownAtRest = kBottomAtLowestTop - 1;
// Ticks the window manager gets to put the bar where it was asked; a top
// still elsewhere after that is the window manager's answer, and taken.
inline constexpr int kAnswerTicks = 20;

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

  // A pop-up of the bar opened or closed: the engine box's list, the query
  // box's menu, an input method's candidates. Opening one makes the toolkit
  // report a leave, or the pointer goes there, while the user is still
  // working with the bar, so while any is open the bar stays put; when the
  // last closes, where the pointer is decides, as an enter or a leave.
  void PopupOpened();
  void PopupClosed(bool pointerOverBar);
  bool IsPopupOpen() const { return openPopups_ > 0; }

private:
  // Moves the bar and remembers where to, so that the next tick can tell
  // whether the window manager put it there.
  void Ask(int top);

  AutoHideWindow &window_;
  int openPopups_ = 0;
  std::optional<int> asked_;
  int unanswered_ = 0;
  // The window manager kept the bar from where it was asked: it stays where
  // it is until the pointer comes back.
  bool settled_ = false;
};

} // namespace bar
