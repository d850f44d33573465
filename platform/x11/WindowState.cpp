#include "platform/x11/WindowState.h"

#include "platform/x11/Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace x11 {
namespace {

// How long after a window manager announces itself its adoption of the
// window is waited for: a shell starting on a busy machine adopts the
// windows already there seconds after it announced itself.
constexpr std::chrono::seconds kAdoptionWithin{60};
// ICCCM's WM_STATE values.
constexpr std::uint32_t kWithdrawnState = 0;
constexpr std::uint32_t kIconicState = 3;

// The window's WM_STATE as a window manager left it: 0 withdrawn, 1 normal,
// 3 iconic; none on a window no window manager ever managed.
std::optional<std::uint32_t> WmState(xcb_connection_t *connection, xcb_window_t id) {
  const xcb_atom_t state = Atom(connection, "WM_STATE");
  const std::vector<std::uint32_t> values = PropertyValues(connection, id, state, state, 2);
  if (values.empty())
    return std::nullopt;
  return values.front();
}

bool LeftIconic(xcb_connection_t *connection, xcb_window_t id) {
  return WmState(connection, id) == kIconicState;
}

// Unmapped, unviewable (an ancestor is unmapped) or viewable; none when the
// server does not answer.
std::optional<std::uint8_t> MapState(xcb_connection_t *connection, xcb_window_t id) {
  const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id),
                                      nullptr),
      &std::free);
  if (!reply)
    return std::nullopt;
  return reply->map_state;
}

// A window manager keeps a normal or iconic WM_STATE on the windows it
// manages.
bool Managed(xcb_connection_t *connection, xcb_window_t id) {
  return WmState(connection, id).value_or(kWithdrawnState) != kWithdrawnState;
}

// Counts the program's own minimises: one made after a window manager
// started is the user's, and is not undone.
int &MinimisesAskedFor() {
  static int asked = 0;
  return asked;
}

// A window manager that announces itself is expected to adopt the window:
// the first WM_STATE it then writes on it is the adoption. An iconic one
// the program did not ask for is undone.
class WindowManagerWatch : public QAbstractNativeEventFilter {
public:
  WindowManagerWatch(QWidget *window, xcb_connection_t *connection)
      : window_(window), checkAtom_(Atom(connection, "_NET_SUPPORTING_WM_CHECK")),
        stateAtom_(Atom(connection, "WM_STATE")),
        root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {}

  bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override {
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || window_ == nullptr)
      return false;
    const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
    if (change->state != XCB_PROPERTY_NEW_VALUE)
      return false;
    if (change->window == root_ && change->atom == checkAtom_) {
      adoption_.emplace(Adoption{MinimisesAskedFor(), QDeadlineTimer(kAdoptionWithin)});
    } else if (adoption_ && change->window == static_cast<xcb_window_t>(window_->winId()) &&
               change->atom == stateAtom_) {
      const Adoption adoption = *std::exchange(adoption_, std::nullopt);
      if (!adoption.within.hasExpired() && adoption.asked == MinimisesAskedFor())
        QTimer::singleShot(0, window_, [window = window_] { ComeBackIfTakenForMinimised(window); });
    }
    return false;
  }

private:
  struct Adoption {
    int asked; // the program's minimises when the window manager came
    QDeadlineTimer within;
  };

  static void ComeBackIfTakenForMinimised(QWidget *window) {
    xcb_connection_t *connection = Connection();
    if (window == nullptr || connection == nullptr || !window->isVisible() ||
        !LeftIconic(connection, static_cast<xcb_window_t>(window->winId())))
      return;
    window->showNormal();
    window->raise();
    window->activateWindow();
  }

  QPointer<QWidget> window_;
  xcb_atom_t checkAtom_;
  xcb_atom_t stateAtom_;
  xcb_window_t root_;
  std::optional<Adoption> adoption_;
};

} // namespace

bool IsViewable(const QWidget &window) {
  xcb_connection_t *connection = Connection();
  if (connection == nullptr || !window.testAttribute(Qt::WA_WState_Created))
    return window.isVisible() && !window.isMinimized();
  return MapState(connection, static_cast<xcb_window_t>(window.winId())) == XCB_MAP_STATE_VIEWABLE;
}

void DropStaleHiddenState(const QWidget &window) {
  xcb_connection_t *connection = Connection();
  if (connection == nullptr || !window.testAttribute(Qt::WA_WState_Created))
    return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const std::optional<std::uint8_t> mapState = MapState(connection, id);
  if (!mapState || (*mapState != XCB_MAP_STATE_UNMAPPED && Managed(connection, id)))
    return;
  const xcb_atom_t netWmState = Atom(connection, "_NET_WM_STATE");
  const xcb_atom_t hidden = Atom(connection, "_NET_WM_STATE_HIDDEN");
  std::vector<std::uint32_t> states = PropertyValues(connection, id, netWmState, XCB_ATOM_ATOM, 64);
  if (std::erase(states, hidden) == 0)
    return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(states.size()), states.data());
}

void NoteMinimiseAskedFor() {
  ++MinimisesAskedFor();
}

void KeepShownAcrossWindowManagers(QWidget *window) {
  xcb_connection_t *connection = Connection();
  if (connection == nullptr)
    return;
  auto *watch = new WindowManagerWatch(window, connection);
  QCoreApplication::instance()->installNativeEventFilter(watch);
  QObject::connect(window, &QObject::destroyed, [watch] {
    QCoreApplication::instance()->removeNativeEventFilter(watch);
    delete watch;
  });
}

} // namespace x11
