/*
 * Translates between where the toolkit thinks a window is and where the X server has it. The two
 * queries read the server in device pixels and divide by the window's pixel ratio, giving an empty
 * or zero result without a connection, a created window or a reply. The keeper goes the other way:
 * it remembers a place, waits for the show and then the first exposure, and sends at most one move
 * before deleting itself.
 */
#include "platform/x11/Placement.h"

#include "platform/x11/Connection.h"
#include "platform/x11/MoveAnswer.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPoint>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace x11 {
namespace {

std::optional<std::array<std::int32_t, 2>> ServerPlace(xcb_connection_t *connection,
                                                       xcb_window_t id) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // Waits for the server's answer. xcb allocates replies with malloc, hence the free deleter, and
  // a failed request gives a null reply.
  const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
      xcb_translate_coordinates_reply(
          connection, xcb_translate_coordinates(connection, id, root, 0, 0), nullptr),
      &std::free);
  if (!reply)
    return std::nullopt;
  return std::array<std::int32_t, 2>{reply->dst_x, reply->dst_y};
}

class PlaceKeeper : public QObject {
public:
  // The place is captured here, so the window must already have been moved to it.
  explicit PlaceKeeper(QWidget *window) : QObject(window), window_(window), place_(window->pos()) {
    window->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // The QWindow may not exist until the widget is shown, so the widget is watched first and its
    // handle from then on.
    if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle() != nullptr)
      window_->windowHandle()->installEventFilter(this);
    else if (watched == window_->windowHandle() && event->type() == QEvent::Expose &&
             window_->windowHandle()->isExposed()) {
      window_->removeEventFilter(this);
      window_->windowHandle()->removeEventFilter(this);
      Check();
      deleteLater();
    }
    return false;
  }

private:
  void Check() const {
    xcb_connection_t *connection = Connection();
    if (connection == nullptr || window_->frameGeometry() != window_->geometry())
      return;
    const auto id = static_cast<xcb_window_t>(window_->winId());
    const auto place = ServerPlace(connection, id);
    const qreal ratio = window_->devicePixelRatioF();
    // Toolkit pixels become device pixels: x = 101 at ratio 1.5 is 151.5, rounded to 152.
    const std::array<std::int32_t, 2> wanted{
        static_cast<std::int32_t>(std::lround(place_.x() * ratio)),
        static_cast<std::int32_t>(std::lround(place_.y() * ratio))};
    if (!place)
      return;
    MoveAnswer answer;
    answer.Asked(QPoint(wanted[0], wanted[1]));
    // A first reading has no earlier one to agree with, so it is either Arrived or Pending;
    // Pending is enough to send the request.
    if (answer.Read(QPoint((*place)[0], (*place)[1])) == MoveAnswer::Verdict::Arrived)
      return;
    // The toolkit believes the window is there already, so the request
    // goes to the server directly (signed values travel as their 32 bits).
    const std::array<std::uint32_t, 2> values{static_cast<std::uint32_t>(wanted[0]),
                                              static_cast<std::uint32_t>(wanted[1])};
    xcb_configure_window(connection, id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values.data());
    xcb_flush(connection);
  }

  QWidget *window_;
  QPoint place_;
};

} // namespace

std::optional<QPoint> PlaceOnScreen(const QWidget &window) {
  xcb_connection_t *connection = Connection();
  // winId() would create a missing native window, so this test has to come before it.
  if (connection == nullptr || !window.testAttribute(Qt::WA_WState_Created))
    return std::nullopt;
  const auto place = ServerPlace(connection, static_cast<xcb_window_t>(window.winId()));
  if (!place)
    return std::nullopt;
  const qreal ratio = window.devicePixelRatioF();
  return QPoint(static_cast<int>(std::lround((*place)[0] / ratio)),
                static_cast<int>(std::lround((*place)[1] / ratio)));
}

int BorderWidth(const QWidget &window) {
  xcb_connection_t *connection = Connection();
  if (connection == nullptr || !window.testAttribute(Qt::WA_WState_Created))
    return 0;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
  if (!reply)
    return 0;
  // A border of 1 device pixel at ratio 2 is 0.5 and rounds to 1; at ratio 3 it rounds to 0.
  return static_cast<int>(std::lround(reply->border_width / window.devicePixelRatioF()));
}

void KeepPlaceWhenShown(QWidget *window) {
  new PlaceKeeper(window);
}

} // namespace x11
