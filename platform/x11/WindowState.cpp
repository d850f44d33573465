#include "platform/x11/WindowState.h"

#include "platform/x11/Connection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace x11 {
namespace {

// When the adopted window's state is read: a window manager announces
// itself before it adopts the windows already there.
constexpr std::array<std::chrono::milliseconds, 2> kChecksAfterStart{
    std::chrono::milliseconds(500), std::chrono::milliseconds(2000)};
// ICCCM's WM_STATE values.
constexpr std::uint32_t kIconicState = 3;

bool LeftIconic(xcb_connection_t *connection, xcb_window_t id) {
  const xcb_atom_t state = Atom(connection, "WM_STATE");
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, state, state, 0, 2),
                             nullptr),
      &std::free);
  return reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4 &&
         *static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get())) == kIconicState;
}

// Counts the program's own minimises: one made after a window manager
// started is the user's, and is not undone.
int &MinimisesAskedFor() {
  static int asked = 0;
  return asked;
}

class WindowManagerWatch : public QAbstractNativeEventFilter {
public:
  WindowManagerWatch(QWidget *window, xcb_connection_t *connection)
      : window_(window), checkAtom_(Atom(connection, "_NET_SUPPORTING_WM_CHECK")),
        root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root) {}

  bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override {
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
      return false;
    const auto *change = static_cast<const xcb_property_notify_event_t *>(message);
    if (change->window != root_ || change->atom != checkAtom_ ||
        change->state != XCB_PROPERTY_NEW_VALUE || window_ == nullptr || !window_->isVisible() ||
        window_->isMinimized())
      return false;
    // Shown when the window manager came: it is to stay shown.
    for (const auto delay : kChecksAfterStart)
      QTimer::singleShot(delay, window_, [window = window_, asked = MinimisesAskedFor()] {
        if (asked == MinimisesAskedFor())
          ComeBackIfTakenForMinimised(window);
      });
    return false;
  }

private:
  static void ComeBackIfTakenForMinimised(QWidget *window) {
    xcb_connection_t *connection = Connection();
    if (window == nullptr || connection == nullptr || !window->isVisible())
      return;
    if (!window->isMinimized() &&
        !LeftIconic(connection, static_cast<xcb_window_t>(window->winId())))
      return;
    window->showNormal();
    window->raise();
    window->activateWindow();
  }

  QPointer<QWidget> window_;
  xcb_atom_t checkAtom_;
  xcb_window_t root_;
};

} // namespace

bool IsViewable(const QWidget &window) {
  xcb_connection_t *connection = Connection();
  if (connection == nullptr || !window.testAttribute(Qt::WA_WState_Created))
    return window.isVisible() && !window.isMinimized();
  const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
      xcb_get_window_attributes_reply(
          connection,
          xcb_get_window_attributes(connection, static_cast<xcb_window_t>(window.winId())),
          nullptr),
      &std::free);
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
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
