#include "platform/x11/StaysOnTop.h"

#include "platform/x11/Connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace x11 {
namespace {

constexpr std::uint32_t kStateAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;

void AskToStayAbove(QWidget *window) {
  xcb_connection_t *connection = Connection();
  if (connection == nullptr || !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window->winId());
  message.type = InternAtom(connection, "_NET_WM_STATE");
  message.data.data32[0] = kStateAdd;
  message.data.data32[1] = InternAtom(connection, "_NET_WM_STATE_ABOVE");
  message.data.data32[3] = kSourceApplication;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char *>(&message));
  xcb_flush(connection);
}

class AboveKeeper : public QObject {
public:
  AboveKeeper(QWidget *window, QWindow *handle) : QObject(handle), window_(window) {
    handle->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    auto *handle = qobject_cast<QWindow *>(watched);
    if (handle != nullptr && event->type() == QEvent::Expose && handle->isExposed()) {
      handle->removeEventFilter(this);
      if (window_ != nullptr)
        AskToStayAbove(window_);
      deleteLater();
    }
    return false;
  }

private:
  QPointer<QWidget> window_;
};

} // namespace

void KeepAboveWhenNextShown(QWidget *window) {
  QWindow *handle = window->windowHandle();
  if (handle == nullptr || handle->findChild<AboveKeeper *>(QString(), Qt::FindDirectChildrenOnly))
    return;
  new AboveKeeper(window, handle);
}

} // namespace x11
