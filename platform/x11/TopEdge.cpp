#include "TopEdge.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace x11 {
namespace {

xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// _NET_WM_STRUT_PARTIAL: left, right, top, bottom, then the start and end of
// each: left_start_y, left_end_y, right_start_y, right_end_y, top_start_x,
// top_end_x, bottom_start_x, bottom_end_x. _NET_WM_STRUT is its first four.
using Strut = std::array<std::uint32_t, 12>;
constexpr std::size_t kTop = 2;
constexpr std::size_t kTopStartX = 8;
constexpr std::size_t kTopEndX = 9;

class TopEdgeStrip : public QObject {
public:
  TopEdgeStrip(QWidget *window, int strip) : QObject(window), window_(window), strip_(strip) {
    window->installEventFilter(this);
    Update();
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == window_) {
      switch (event->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::WinIdChange:
        Update();
        break;
      default:
        break;
      }
    }
    return false;
  }

private:
  void Update() {
    // The interface is there on every platform; only X11 has a connection.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || !window_->testAttribute(Qt::WA_WState_Created))
      return;
    const auto id = static_cast<xcb_window_t>(window_->winId());
    const Strut strut = Wanted();
    if (id == appliedTo_ && strut == applied_)
      return;
    if (partialAtom_ == XCB_ATOM_NONE) {
      partialAtom_ = InternAtom(connection, "_NET_WM_STRUT_PARTIAL");
      strutAtom_ = InternAtom(connection, "_NET_WM_STRUT");
    }
    if (strut[kTop] == 0) {
      xcb_delete_property(connection, id, partialAtom_);
      xcb_delete_property(connection, id, strutAtom_);
    } else {
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, partialAtom_, XCB_ATOM_CARDINAL,
                          32, static_cast<std::uint32_t>(strut.size()), strut.data());
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, strutAtom_, XCB_ATOM_CARDINAL, 32,
                          4, strut.data());
    }
    xcb_flush(connection);
    appliedTo_ = id;
    applied_ = strut;
  }

  // In the display's own pixels, which the toolkit's may be a multiple of.
  Strut Wanted() const {
    Strut strut{};
    const QRect frame = window_->frameGeometry();
    const qreal ratio = window_->devicePixelRatioF();
    const auto pixels = [ratio](int value) {
      return static_cast<long>(std::lround(value * ratio));
    };
    const long first = std::max(0L, pixels(frame.left()));
    const long last = pixels(frame.left() + frame.width()) - 1;
    if (frame.top() > 0 || last < first || strip_ <= 0)
      return strut;
    strut[kTop] = static_cast<std::uint32_t>(pixels(strip_));
    strut[kTopStartX] = static_cast<std::uint32_t>(first);
    strut[kTopEndX] = static_cast<std::uint32_t>(last);
    return strut;
  }

  QWidget *window_;
  int strip_;
  xcb_atom_t partialAtom_ = XCB_ATOM_NONE;
  xcb_atom_t strutAtom_ = XCB_ATOM_NONE;
  xcb_window_t appliedTo_ = XCB_WINDOW_NONE;
  Strut applied_{};
};

} // namespace

void ReserveTopEdgeStrip(QWidget *window, int strip) {
  new TopEdgeStrip(window, strip);
}

} // namespace x11
