#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace x11 {

// Tells the pointer entering a window from a pointer grab ending over it,
// and leaving it to a window manager's move loop.
// When a grab ends, a window manager's move loop among them, the X server
// reports the pointer entering the window under it (mode Ungrab), though
// the pointer may have been over the window all along; openbox ends its
// move loop so, before it tells the window where it now is.
// Watches the window's crossings while it lives. Does nothing off X11.
class PointerCrossings : public QAbstractNativeEventFilter {
public:
  explicit PointerCrossings(const QWidget &window);
  ~PointerCrossings() override;
  PointerCrossings(const PointerCrossings &) = delete;
  PointerCrossings &operator=(const PointerCrossings &) = delete;

  // The last enter the window was told of ended a grab.
  bool EnterEndedGrab() const { return enterEndedGrab_; }
  // Since the window was last pressed on, the pointer last left it plainly
  // (to a window, not to a grab) with the left button down: a window
  // manager's move loop took it with a window of its own (KWin's). The
  // toolkit keeps such a leave to itself, as the button is down on the
  // window; a grab's leave it passes on or not, and the grab's end comes
  // as an enter of its own, or as none where fvwm ends its loop over its
  // frame; that loop is over when its grab ends.
  bool MoveLoopTookPointer() const { return moveLoopTookPointer_; }
  // The window was pressed on: leaves before it no longer count.
  void Pressed() { moveLoopTookPointer_ = false; }
  // The last enter came only from the window being shown again under the
  // point where the pointer last left it, and the pointer has not been seen
  // moving since. Xwayland keeps the pointer where it last left an X window
  // while the user moves it over the compositor's own windows, so there the
  // real pointer may be anywhere, and no leave follows when it is elsewhere.
  bool EnterWithoutPointer() const { return enterWithoutPointer_; }
  // Runs `arrived` when, after such an enter, the pointer is seen moving over
  // the window: then it is there.
  void OnPointerArrived(std::function<void()> arrived) { pointerArrived_ = std::move(arrived); }

  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
  bool IsWindow(std::uint32_t target) const;
  using RootPoint = std::pair<int, int>;
  void NoteEnter(std::uint32_t target, std::uint8_t mode, std::uint8_t detail, RootPoint root);
  void NoteLeave(std::uint32_t target, std::uint8_t mode, std::uint8_t detail, bool buttonHeld,
                 RootPoint root);
  void NoteMotion(std::uint32_t target, RootPoint root);

  QPointer<const QWidget> window_;
  bool watching_ = false;
  std::uint8_t inputOpcode_ = 0;
  bool enterEndedGrab_ = false;
  bool moveLoopTookPointer_ = false;
  std::optional<RootPoint> lastLeave_;
  // Mapped since the last leave, before the pointer was seen moving.
  bool shownAgain_ = false;
  bool enterWithoutPointer_ = false;
  std::function<void()> pointerArrived_;
};

} // namespace x11
