#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>

class QWidget;
struct xcb_connection_t;

namespace x11 {

// Moves a top-level window across the top edge of the screen, as a panel
// that hides there moves. Window managers keep an ordinary window on screen
// (mutter and KWin all of it, xfwm4 all but 21 rows of a 50-pixel one,
// openbox 90 % of it) but let a dock pass, and openbox a window that
// reserves an edge. So while the window's top is above the screen's top
// edge it is a dock (_NET_WM_WINDOW_TYPE_DOCK) and reserves a strip `strip`
// pixels high along that edge over its own width (_NET_WM_STRUT_PARTIAL);
// at or below the edge it is a normal window, with its taskbar entry and
// keyboard focus on a click under every window manager.
//
// A window manager that holds a normal window below the edge (under a top
// panel), and may not even say so, is found out by reading the window's
// real place from the server after a move to the edge; it is asked once
// more, with the window as a dock, and the window then stays a dock while
// at the edge: over the panel, where the pointer finds it. About to be
// dragged (QEvent::NonClientAreaMouseButtonPress) it is a normal window
// again, which window managers let the user move. Off X11 the window is
// simply moved.
class TopEdge : public QObject {
public:
  TopEdge(QWidget *window, int strip);

  void MoveTo(int top);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool WantsDock(int top) const { return top < 0 || (top == 0 && heldBelowEdge_); }
  void SetDock(bool dock);
  void RestoreNormalWindow(xcb_connection_t *connection, std::uint32_t id);
  void CheckAnswer();

  QWidget *window_;
  int strip_;
  bool dock_ = false;
  bool heldBelowEdge_ = false;
  int asked_ = 0;
  std::optional<int> heldAt_;
  QTimer answer_;
  std::uint32_t dockAtom_ = 0;
  std::uint32_t normalAtom_ = 0;
  std::uint32_t typeAtom_ = 0;
  std::uint32_t strutAtom_ = 0;
  std::uint32_t partialAtom_ = 0;
  std::uint32_t motifAtom_ = 0;
  std::uint32_t stateAtom_ = 0;
  std::uint32_t skipTaskbarAtom_ = 0;
  std::uint32_t skipPagerAtom_ = 0;
  std::uint32_t stickyAtom_ = 0;
};

} // namespace x11
