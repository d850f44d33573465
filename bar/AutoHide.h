#pragma once

#include <optional>

namespace bar {

// The top-edge auto-hide of the main window: a bar docked at the top edge
// slides up out of sight once the pointer leaves it, leaving a strip of at
// most kMostShownAtRest pixels, and comes back at once when the pointer
// touches it. Whether the bar is hidden is read from its position; nothing
// else is kept. Tops here are counted from the edge (EdgeTop()): the
// screen's top, or the lower edge of a panel the desktop draws there.
// On mouse enter, a bar whose top is less than this snaps to the edge.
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
// What the rule needs of the window: the top and height of the bar itself
// (inside any frame a window manager draws; without one, the outer ones) in screen
// pixels (the top may be negative), the edge it docks at, moving it and
// whether the window manager put it where it was asked, and its tick timer.
class AutoHideWindow {
public:
  virtual ~AutoHideWindow() = default;
  virtual int ClientTop() const = 0;
  virtual int ClientHeight() const = 0;
  virtual int EdgeTop() const = 0;
  virtual void SetClientTop(int top) = 0;
  // The window manager kept the bar from the top last set, and has it at
  // ClientTop() instead.
  virtual bool MoveHeld() const = 0;
  virtual void SetTimerEnabled(bool enabled) = 0;

protected:
  AutoHideWindow() = default;
  AutoHideWindow(const AutoHideWindow &) = default;
  AutoHideWindow &operator=(const AutoHideWindow &) = default;
};

// How the pointer came over the bar.
enum class Arrival {
  Entered, // it crossed into the bar
  // A pointer grab or a move loop that took it (when the user drags the
  // bar) ended with it over the bar, where it was all along.
  GrabEnded,
};

class AutoHide {
public:
  explicit AutoHide(AutoHideWindow &window) : window_(window) {}

  // The pointer entered the window or one of its controls. A bar the user
  // has just let go of stays where it was put until the pointer next
  // enters it.
  void MouseEnter(Arrival arrival = Arrival::Entered);
  // The pointer left the window or one of its controls; `buttonHeld`: with
  // the left button down.
  void MouseLeave(bool buttonHeld = false);
  // The user takes hold of the bar to drag it. A window manager's move loop
  // takes the pointer from the bar while the button is held (openbox by a
  // grab, KWin by a window of its own) and gives it back over the bar where
  // it is let go: that leave and enter are the drag's, so a docked bar does
  // not slide away from under the drag, nor dock when let go near the edge.
  // Without a move loop (the bar moved by hand) neither comes.
  void DragStarted();
  // One tick of the timer.
  void Tick();
  // The next tick would do nothing for as long as the bar's top and height,
  // its edge and the pointer stay as they are: its timer may rest until one
  // of them changes.
  bool AtRest() const;

  // A pop-up of the bar opened or closed: the engine box's list, the query
  // box's menu, an input method's candidates. Opening one makes the toolkit
  // report a leave, or the pointer goes there, while the user is still
  // working with the bar, so while any is open the bar stays put; when the
  // last closes, where the pointer is decides, as an enter or a leave.
  void PopupOpened();
  void PopupClosed(bool pointerOverBar);
  bool IsPopupOpen() const { return openPopups_ > 0; }

  // The bar is to be on screen whatever its state: the slide stops until
  // the pointer next leaves it.
  void Stop();

  // Puts the bar out of the way at once, wherever it is: it docks at the
  // edge and slides up to rest there, as it does when the pointer leaves a
  // docked bar; its strip brings it back.
  void PutAway();

private:
  int TopFromEdge() const { return window_.ClientTop() - window_.EdgeTop(); }
  // Moves the bar and remembers where to, so that the next tick can tell
  // whether the window manager put it there.
  void Ask(int topFromEdge);

  AutoHideWindow &window_;
  int openPopups_ = 0;
  std::optional<int> asked_;
  // The window manager kept the bar from where it was asked: it stays where
  // it is until the pointer comes back.
  bool settled_ = false;
  bool dragStarted_ = false;
  bool inMoveLoop_ = false;
};

} // namespace bar
