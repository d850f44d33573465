#include "platform/x11/TopEdge.h"

#include "platform/x11/Connection.h"

#include "platform/x11/Placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace x11 {
namespace {

// How long a window manager gets to answer a move to the edge before the
// answer is read.
constexpr std::chrono::milliseconds kAnswerTime{250};

// _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the start and end of
// each: left_start_y, left_end_y, right_start_y, right_end_y, top_start_x,
// top_end_x, bottom_start_x, bottom_end_x. _NET_WM_STRUT is its first four.
using Strut = std::array<std::uint32_t, 12>;
constexpr std::size_t kTop = 2;
constexpr std::size_t kTopStartX = 8;
constexpr std::size_t kTopEndX = 9;

// In the display's own pixels, which the toolkit's may be a multiple of.
Strut TopStrut(const QWidget &window, int strip) {
  Strut strut{};
  const QRect frame = window.frameGeometry();
  const qreal ratio = window.devicePixelRatioF();
  const auto pixels = [ratio](int value) { return static_cast<long>(std::lround(value * ratio)); };
  const long first = std::max(0L, pixels(frame.left()));
  const long last = pixels(frame.left() + frame.width()) - 1;
  if (last < first || strip <= 0)
    return strut;
  strut[kTop] = static_cast<std::uint32_t>(pixels(strip));
  strut[kTopStartX] = static_cast<std::uint32_t>(first);
  strut[kTopEndX] = static_cast<std::uint32_t>(last);
  return strut;
}

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kMotifFunctions = 1U << 0;
constexpr std::uint32_t kMotifAllFunctions = 1U << 0;
// _NET_WM_STATE requests: the action, and who asks.
constexpr std::uint32_t kStateRemove = 0;
constexpr std::uint32_t kSourceApplication = 1;

} // namespace

TopEdge::TopEdge(QWidget *window, int strip) : QObject(window), window_(window), strip_(strip) {
  window->installEventFilter(this);
  answer_.setSingleShot(true);
  answer_.setInterval(kAnswerTime);
  connect(&answer_, &QTimer::timeout, this, &TopEdge::CheckAnswer);
}

void TopEdge::MoveTo(int top) {
  const bool dock = WantsDock(top);
  // A window manager reads the type before the move that needs it, and
  // moves the window back before it becomes a normal window again.
  if (dock)
    SetDock(true);
  window_->move(window_->pos().x(), top);
  if (!dock)
    SetDock(false);
  asked_ = top;
  heldAt_.reset();
  answer_.start();
}

void TopEdge::CheckAnswer() {
  if (asked_ != 0 || heldBelowEdge_)
    return;
  const std::optional<QPoint> place = PlaceOnScreen(*window_);
  const int top = place ? place->y() : 0;
  if (top <= 0 || top >= window_->frameGeometry().height()) {
    heldAt_.reset();
    return;
  }
  // Held below the edge, or only slow to answer: the same place twice is
  // the answer.
  if (heldAt_ != top) {
    heldAt_ = top;
    answer_.start();
    return;
  }
  heldBelowEdge_ = true;
  // The toolkit still believes the window at the edge, and would not ask.
  window_->move(*place);
  MoveTo(0);
}

bool TopEdge::eventFilter(QObject *watched, QEvent *event) {
  if (watched == window_) {
    switch (event->type()) {
    case QEvent::Move:
      // Dragged down off the edge.
      if (window_->frameGeometry().top() > 0)
        SetDock(false);
      break;
    case QEvent::NonClientAreaMouseButtonPress:
      // About to be dragged: window managers do not move a dock (xfwm4).
      SetDock(false);
      break;
    case QEvent::Show:
      // Showing the window again sets its type afresh.
      if (dock_) {
        dock_ = false;
        SetDock(true);
      }
      break;
    case QEvent::WinIdChange:
      dock_ = false;
      break;
    default:
      break;
    }
  }
  return false;
}

void TopEdge::RestoreNormalWindow(xcb_connection_t *connection, std::uint32_t id) {
  // xfwm4 takes from a dock its place on the taskbar and the pager, puts it
  // on every desktop and stops the user moving it, and gives none of it back
  // with the normal type: the window asks for each again.
  if (motifAtom_ == XCB_ATOM_NONE) {
    motifAtom_ = InternAtom(connection, "_MOTIF_WM_HINTS");
    stateAtom_ = InternAtom(connection, "_NET_WM_STATE");
    skipTaskbarAtom_ = InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    skipPagerAtom_ = InternAtom(connection, "_NET_WM_STATE_SKIP_PAGER");
    stickyAtom_ = InternAtom(connection, "_NET_WM_STATE_STICKY");
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  for (const std::array<xcb_atom_t, 2> states :
       {std::array<xcb_atom_t, 2>{skipTaskbarAtom_, skipPagerAtom_},
        std::array<xcb_atom_t, 2>{stickyAtom_, XCB_ATOM_NONE}}) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = stateAtom_;
    message.data.data32[0] = kStateRemove;
    message.data.data32[1] = states[0];
    message.data.data32[2] = states[1];
    message.data.data32[3] = kSourceApplication;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&message));
  }
  // Moving comes back when the Motif hints say the window may do all.
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, id, motifAtom_, motifAtom_, 0, 5), nullptr),
      &std::free);
  std::array<std::uint32_t, 5> hints{};
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == sizeof(hints))
    std::memcpy(hints.data(), xcb_get_property_value(reply.get()), sizeof(hints));
  hints[0] |= kMotifFunctions;
  hints[1] = kMotifAllFunctions;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motifAtom_, motifAtom_, 32,
                      static_cast<std::uint32_t>(hints.size()), hints.data());
}

void TopEdge::SetDock(bool dock) {
  xcb_connection_t *connection = Connection();
  if (dock == dock_ || connection == nullptr || !window_->testAttribute(Qt::WA_WState_Created) ||
      !window_->isVisible())
    return;
  if (typeAtom_ == XCB_ATOM_NONE) {
    typeAtom_ = InternAtom(connection, "_NET_WM_WINDOW_TYPE");
    dockAtom_ = InternAtom(connection, "_NET_WM_WINDOW_TYPE_DOCK");
    normalAtom_ = InternAtom(connection, "_NET_WM_WINDOW_TYPE_NORMAL");
    partialAtom_ = InternAtom(connection, "_NET_WM_STRUT_PARTIAL");
    strutAtom_ = InternAtom(connection, "_NET_WM_STRUT");
  }
  const auto id = static_cast<xcb_window_t>(window_->winId());
  // A normal window that reserves an edge is pushed off it by KWin and
  // mutter: the strip is reserved only while the window is a dock.
  if (dock) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, typeAtom_, XCB_ATOM_ATOM, 32, 1,
                        &dockAtom_);
    const Strut strut = TopStrut(*window_, strip_);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, partialAtom_, XCB_ATOM_CARDINAL, 32,
                        static_cast<std::uint32_t>(strut.size()), strut.data());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, strutAtom_, XCB_ATOM_CARDINAL, 32, 4,
                        strut.data());
  } else {
    xcb_delete_property(connection, id, partialAtom_);
    xcb_delete_property(connection, id, strutAtom_);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, typeAtom_, XCB_ATOM_ATOM, 32, 1,
                        &normalAtom_);
    RestoreNormalWindow(connection, id);
  }
  xcb_flush(connection);
  dock_ = dock;
}

} // namespace x11
