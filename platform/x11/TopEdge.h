#pragma once

#include "platform/x11/MoveAnswer.h"

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <cstdint>

class QScreen;
class QWidget;
struct xcb_connection_t;

namespace x11 {

// Moves a top-level window across the top edge of the screen, as a panel
// that hides there moves. The edge is the screen's top, where a pointer
// thrown up lands, also over a panel that is a window of its own (Xfce's,
// MATE's: a dock may lie over it). Where the desktop reserves the top of the
// screen for a panel that is no window (GNOME Shell draws its top bar over
// every window), the edge is that panel's lower edge: a window hidden under
// it could never be found again.
//
// Window managers keep an ordinary window inside the work area (mutter and
// KWin all of it, xfwm4 all but 21 rows of a 50-pixel one, openbox 90 % of
// it) but let a dock pass. So while the window's top is above the edge it is
// a dock (_NET_WM_WINDOW_TYPE_DOCK); at or below the edge it is a normal
// window, with its taskbar entry and keyboard focus on a click under every
// window manager. A dock reserves no part of the edge, so hiding and showing
// never moves anyone else's windows. Openbox reads a window's type only when
// it maps it, and keeps the "dock" where it keeps any window; it lets a
// window that reserves an edge pass, so a window manager that holds the
// window short of the place asked above the edge is asked once more with
// the window's strip reserved (_NET_WM_STRUT_PARTIAL over its own columns),
// and the strip stays reserved from then on for as long as the window is
// at the edge or above it: the work area changes when the window docks and
// leaves, never when it hides or shows.
//
// Every move is checked against the window's real place on the server; a
// place the window manager holds it at instead is its answer, and taken,
// except for two answers that have a way round: held short above the edge
// as a dock (openbox, above), and held below a panel at the edge as a
// normal window (xfwm4, marco), where the window asks again as a dock and
// stays one while at the edge, until the user drags it away.
// About to be dragged (QEvent::NonClientAreaMouseButtonPress) the window is
// a normal window again, which window managers let the user move, and what
// it was asked before is forgotten. Off X11 the window is simply moved.
class TopEdge : public QObject {
public:
  TopEdge(QWidget *window, int strip);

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

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  // From the outer top-left corner, as the toolkit moves a window, to its
  // client area's.
  QPoint ClientOffset() const;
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
  mutable QRect reservationsFor_;
  mutable bool reservedByAWindow_ = false;
  MoveAnswer answer_;
  QTimer reading_;
};

} // namespace x11
