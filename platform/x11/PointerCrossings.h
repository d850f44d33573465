#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <cstdint>

class QWidget;

namespace x11 {

// Tells the pointer entering a window from a pointer grab ending over it.
// When a grab ends, a window manager's move loop among them, the X server
// reports the pointer entering the window under it (mode Ungrab), though
// the pointer may have been over the window all along; openbox ends its
// move loop so, before it tells the window where it now is.
// Watches the window's enters while it lives. Does nothing off X11.
class PointerCrossings : public QAbstractNativeEventFilter {
public:
  explicit PointerCrossings(const QWidget &window);
  ~PointerCrossings() override;
  PointerCrossings(const PointerCrossings &) = delete;
  PointerCrossings &operator=(const PointerCrossings &) = delete;

  // The last enter the window was told of ended a grab.
  bool EnterEndedGrab() const { return enterEndedGrab_; }

  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
  void NoteEnter(std::uint32_t target, std::uint8_t mode, std::uint8_t detail);

  QPointer<const QWidget> window_;
  bool watching_ = false;
  std::uint8_t inputOpcode_ = 0;
  bool enterEndedGrab_ = false;
};

} // namespace x11
