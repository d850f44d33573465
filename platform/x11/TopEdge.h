#pragma once

#include "platform/x11/MoveAnswer.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <cstdint>
#include <optional>

class QScreen;
class QWidget;
struct xcb_connection_t;

namespace x11 {

// Moves a top-level window across the top edge of the screen, as a panel
// that hides there moves: a dock while its top is above the edge, a normal
// window at or below it. Every move is checked on the server; a place the
// window manager holds the window at is taken, but for the answers with a
// known way round (docs/architecture.md, "The top edge").
class TopEdge : public QObject, private QAbstractNativeEventFilter {
public:
  TopEdge(QWidget *window, int strip);
  ~TopEdge() override;

  // The y of the edge, in the toolkit's pixels.
  int Edge() const;
  // The top of the work area, where the window is an ordinary window in
  // full view: below any panel along the top, not counting its own strip.
  int WorkAreaTop() const;
  // Moves the window so that its client area's top-left lands at `place`
  // (or its top at `top`). A frame the window manager draws around the
  // window (a title bar it insists on) goes where it must around it, above
  // the edge too: the window's own rows are what the user finds there.
  void MoveTo(int top);
  void MoveTo(QPoint place);
  // Shown again after it was withdrawn (the tray), the window goes back to
  // `place`, its client area's place before. A window manager may place a
  // window anew each time it maps it (awesome's rules, fvwm); the place it
  // picks is no answer to a move, so the window asks once more.
  void ReturnTo(QPoint place);
  // The window manager kept the window from the last place asked.
  bool MoveHeld() const { return answer_.HeldAt().has_value(); }
  // From the frame's top-left corner, as the toolkit reports it, to the
  // client area's.
  QPoint ClientOffset() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
  void MoveClientTo(QPoint place);
  int WorkAreaTopOn(const QScreen &screen) const;
  bool TopReservedByAWindow(const QScreen &screen, int workAreaTop) const;
  void SetDock(bool dock);
  void SetStrut(bool strut);
  bool CanChangeProperties() const;
  void RestoreNormalWindow(xcb_connection_t *connection, std::uint32_t id);
  void ReadAnswer();

  QWidget *window_;
  int strip_;
  bool dock_ = false;
  bool strut_ = false;
  bool needsStrut_ = false;
  // Held below a panel at the edge as a normal window: docked at the edge,
  // the window is a dock, until it is dragged or moved off the edge.
  bool dockAtEdge_ = false;
  // Asked back to its place after it was shown again: how many more
  // readings watch for the window manager placing it anew, which may come
  // after the first reading finds it still where it was.
  int returnReadings_ = 0;
  // The window's X border (dwm's): read at the first move of each X window,
  // then as the server's configure notices tell it.
  std::optional<int> border_;
  bool watchingConfigures_ = false;
  mutable QRect reservationsFor_;
  mutable bool reservedByAWindow_ = false;
  MoveAnswer answer_;
  QTimer reading_;
};

} // namespace x11
