/*
 * Repeats a window's stay-above request once its handle is next exposed. The keeper belongs to the
 * QWindow it filters, sends the request through the shared connection and then deletes itself.
 */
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

void AskToStayAbove(QWidget *window) {
  xcb_connection_t *connection = Connection();
  // The flag is tested when the window is exposed, so a change made since the keeper was installed
  // counts.
  if (connection == nullptr || !window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
    return;
  RequestWmState(connection, static_cast<xcb_window_t>(window->winId()), WmStateAction::Add,
                 Atom(connection, "_NET_WM_STATE_ABOVE"));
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
    // Qt also sends Expose when a window stops being exposed; isExposed() tells the two apart.
    if (handle != nullptr && event->type() == QEvent::Expose && handle->isExposed()) {
      handle->removeEventFilter(this);
      if (window_ != nullptr)
        AskToStayAbove(window_);
      // Deferred, because Qt is still delivering an event through this object.
      deleteLater();
    }
    return false;
  }

private:
  // Becomes null if the widget is destroyed while its handle lives on.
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
