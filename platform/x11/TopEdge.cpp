#include "platform/x11/TopEdge.h"

#include "platform/x11/Connection.h"

#include "platform/x11/Placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace x11 {
namespace {

// How long a window manager gets to answer a move before the window's place
// is read from the server.
constexpr std::chrono::milliseconds kAnswerTime{250};
// How many readings watch a window shown again for a window manager placing
// it anew: three seconds (fvwm, on a busy machine, may take over one).
constexpr int kReturnReadings = 12;

// _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the start and end of
// each: left_start_y, left_end_y, right_start_y, right_end_y, top_start_x,
// top_end_x, bottom_start_x, bottom_end_x. The older, full-width
// _NET_WM_STRUT is left unset: a window manager that reads it would reserve
// the whole width of the edge.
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

// The windows the window manager manages, panels among them.
std::vector<xcb_window_t> ClientWindows(xcb_connection_t *connection) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  return PropertyValues(connection, root, Atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW,
                        4096);
}

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kMotifFunctions = 1U << 0;
constexpr std::uint32_t kMotifAllFunctions = 1U << 0;

} // namespace

TopEdge::TopEdge(QWidget *window, int strip) : QObject(window), window_(window), strip_(strip) {
  window->installEventFilter(this);
  if (Connection() != nullptr) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    watchingConfigures_ = true;
  }
  reading_.setSingleShot(true);
  reading_.setInterval(kAnswerTime);
  connect(&reading_, &QTimer::timeout, this, &TopEdge::ReadAnswer);
}

TopEdge::~TopEdge() {
  if (watchingConfigures_ && QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The server tells of each change of the window's border (a window manager
// sets it when it takes the window in), so it is read only once a window.
bool TopEdge::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
  if (eventType != "xcb_generic_event_t" || !window_->testAttribute(Qt::WA_WState_Created))
    return false;
  // A window manager's own notice (sent, not the server's) may name the
  // border it draws on its frame (awesome's), not the window's X border.
  const auto *event = static_cast<const xcb_generic_event_t *>(message);
  if (event->response_type != XCB_CONFIGURE_NOTIFY)
    return false;
  const auto *configure = static_cast<const xcb_configure_notify_event_t *>(message);
  if (configure->window == static_cast<xcb_window_t>(window_->winId()))
    border_ = static_cast<int>(std::lround(configure->border_width / window_->devicePixelRatioF()));
  return false;
}

// The tick asks for the edge every 50 ms: the screen is looked up once.
int TopEdge::Edge() const {
  const QScreen *screen = window_->screen();
  if (screen == nullptr)
    return 0;
  const int workAreaTop = WorkAreaTopOn(*screen);
  // A panel that is a window of its own is one a dock can lie over.
  return TopReservedByAWindow(*screen, workAreaTop) ? screen->geometry().top() : workAreaTop;
}

int TopEdge::WorkAreaTop() const {
  const QScreen *screen = window_->screen();
  return screen != nullptr ? WorkAreaTopOn(*screen) : 0;
}

int TopEdge::WorkAreaTopOn(const QScreen &screen) const {
  const int screenTop = screen.geometry().top();
  const int reserved = screen.availableGeometry().top() - screenTop;
  // The window's own strip is no panel.
  if (reserved <= 0 || (strut_ && reserved <= strip_))
    return screenTop;
  return screenTop + reserved;
}

bool TopEdge::TopReservedByAWindow(const QScreen &screen, int workAreaTop) const {
  xcb_connection_t *connection = Connection();
  if (connection == nullptr || workAreaTop == screen.geometry().top())
    return false;
  const QRect workArea = screen.availableGeometry();
  if (workArea == reservationsFor_)
    return reservedByAWindow_;
  reservationsFor_ = workArea;
  reservedByAWindow_ = false;
  const std::vector<xcb_window_t> windows = ClientWindows(connection);
  const xcb_atom_t partial = Atom(connection, "_NET_WM_STRUT_PARTIAL");
  const xcb_atom_t full = Atom(connection, "_NET_WM_STRUT");
  std::vector<xcb_get_property_cookie_t> asked;
  for (const xcb_window_t id : windows) {
    if (id == static_cast<xcb_window_t>(window_->winId()))
      continue;
    asked.push_back(xcb_get_property(connection, 0, id, partial, XCB_ATOM_CARDINAL, 0, 12));
    asked.push_back(xcb_get_property(connection, 0, id, full, XCB_ATOM_CARDINAL, 0, 4));
  }
  for (const xcb_get_property_cookie_t cookie : asked) {
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (reply && reply->format == 32 &&
        xcb_get_property_value_length(reply.get()) >= static_cast<int>((kTop + 1) * 4) &&
        static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()))[kTop] > 0)
      reservedByAWindow_ = true;
  }
  return reservedByAWindow_;
}

void TopEdge::MoveTo(int top) {
  MoveTo(QPoint(window_->geometry().left(), top));
}

QPoint TopEdge::ClientOffset() const {
  return window_->geometry().topLeft() - window_->pos();
}

void TopEdge::MoveClientTo(QPoint place) {
  // The toolkit counts an X border (dwm's) in the frame, but puts the
  // window's border where it means its frame to go: the border once more.
  if (!border_)
    border_ = BorderWidth(*window_);
  window_->move(place - ClientOffset() - QPoint(*border_, *border_));
}

void TopEdge::ReturnTo(QPoint place) {
  MoveTo(place);
  returnReadings_ = kReturnReadings;
}

void TopEdge::MoveTo(QPoint place) {
  returnReadings_ = 0;
  const int top = place.y();
  const int edge = Edge();
  // Away from the edge, the docking is over.
  if (top > edge)
    dockAtEdge_ = false;
  const bool dock = top < edge || (top == edge && dockAtEdge_);
  // A window manager reads the type and the strip before the move that
  // needs them, and moves the window back before it becomes a normal
  // window again.
  const bool leavingForTheEdge = dock && !dock_;
  if (dock)
    SetDock(true);
  SetStrut(needsStrut_ && top <= edge);
  MoveClientTo(place);
  // A window manager that keeps nothing above other windows unless its
  // user says so (fvwm) leaves the bar where a window opened since covers
  // it: hidden there, its strip could never be found. Raised as it goes,
  // the strip shows.
  if (leavingForTheEdge)
    window_->raise();
  if (!dock)
    SetDock(false);
  answer_.Asked(place);
  reading_.start();
}

void TopEdge::ReadAnswer() {
  const std::optional<QPoint> place = PlaceOnScreen(*window_);
  if (!place) {
    answer_.Forget();
    return;
  }
  const std::optional<QPoint> asked = answer_.AskedPlace();
  switch (answer_.Read(*place)) {
  case MoveAnswer::Verdict::Pending:
    reading_.start();
    return;
  case MoveAnswer::Verdict::Held:
    // The toolkit may still believe the window where it was asked, and
    // would not ask again.
    if (window_->geometry().topLeft() != *place)
      MoveClientTo(*place);
    if (asked && returnReadings_ > 0) {
      // Placed anew as it was mapped: now asked from where it is.
      const int left = returnReadings_ - 1;
      MoveTo(*asked);
      returnReadings_ = left;
      return;
    }
    if (asked && place->y() > asked->y() && dock_ && !strut_) {
      needsStrut_ = true;
      MoveTo(*asked);
      return;
    }
    if (asked && place->y() > asked->y() && !dock_ && asked->y() == Edge()) {
      // Held below a panel along the edge, as a normal window: as a dock,
      // over the panel.
      dockAtEdge_ = true;
      MoveTo(*asked);
      return;
    }
    return;
  case MoveAnswer::Verdict::Arrived:
    if (returnReadings_ > 0) {
      --returnReadings_;
      answer_.Asked(*place);
      reading_.start();
    }
    return;
  case MoveAnswer::Verdict::Nothing:
    return;
  }
}

bool TopEdge::eventFilter(QObject *watched, QEvent *event) {
  if (watched == window_) {
    switch (event->type()) {
    case QEvent::Move:
      // Dragged down off the edge.
      if (window_->geometry().top() > Edge()) {
        SetDock(false);
        SetStrut(false);
      }
      break;
    case QEvent::NonClientAreaMouseButtonPress:
      // About to be dragged: window managers do not move a dock (xfwm4),
      // and where the user takes the window is no answer to a request.
      reading_.stop();
      answer_.Forget();
      dockAtEdge_ = false;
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
      border_.reset();
      dock_ = false;
      strut_ = false;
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
  const xcb_atom_t motifAtom = Atom(connection, "_MOTIF_WM_HINTS");
  RequestWmState(connection, id, WmStateAction::Remove,
                 Atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                 Atom(connection, "_NET_WM_STATE_SKIP_PAGER"));
  RequestWmState(connection, id, WmStateAction::Remove, Atom(connection, "_NET_WM_STATE_STICKY"));
  // Moving comes back when the Motif hints say the window may do all.
  std::array<std::uint32_t, 5> hints{};
  const std::vector<std::uint32_t> declared =
      PropertyValues(connection, id, motifAtom, motifAtom, hints.size());
  if (declared.size() == hints.size())
    std::copy(declared.begin(), declared.end(), hints.begin());
  hints[0] |= kMotifFunctions;
  hints[1] = kMotifAllFunctions;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motifAtom, motifAtom, 32,
                      static_cast<std::uint32_t>(hints.size()), hints.data());
}

bool TopEdge::CanChangeProperties() const {
  return Connection() != nullptr && window_->testAttribute(Qt::WA_WState_Created) &&
         window_->isVisible();
}

void TopEdge::SetDock(bool dock) {
  if (dock == dock_ || !CanChangeProperties())
    return;
  xcb_connection_t *connection = Connection();
  const auto id = static_cast<xcb_window_t>(window_->winId());
  const xcb_atom_t type = Atom(connection, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t wanted =
      Atom(connection, dock ? "_NET_WM_WINDOW_TYPE_DOCK" : "_NET_WM_WINDOW_TYPE_NORMAL");
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, type, XCB_ATOM_ATOM, 32, 1, &wanted);
  if (!dock)
    RestoreNormalWindow(connection, id);
  xcb_flush(connection);
  dock_ = dock;
}

void TopEdge::SetStrut(bool strut) {
  if (strut == strut_ || !CanChangeProperties())
    return;
  xcb_connection_t *connection = Connection();
  const auto id = static_cast<xcb_window_t>(window_->winId());
  const xcb_atom_t partial = Atom(connection, "_NET_WM_STRUT_PARTIAL");
  if (strut) {
    const Strut reserved = TopStrut(*window_, strip_);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, partial, XCB_ATOM_CARDINAL, 32,
                        static_cast<std::uint32_t>(reserved.size()), reserved.data());
  } else {
    xcb_delete_property(connection, id, partial);
  }
  xcb_flush(connection);
  strut_ = strut;
}

} // namespace x11
