#include "platform/skin/WindowDrag.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/x11/Placement.h"

namespace skin {
namespace {

// Moves the window by hand while the button stays down. It watches the widget
// that was pressed: Qt sends that widget every mouse event until the release.
class ManualWindowMove : public QObject {
public:
  ManualWindowMove(QWidget *source, QPointF pressGlobal)
      : QObject(source), window_(source->window()), pressGlobal_(pressGlobal),
        windowStart_(WhereMoveKeepsIt(*window_)) {
    source->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    switch (event->type()) {
    case QEvent::MouseMove: {
      const auto *move = static_cast<QMouseEvent *>(event);
      if (!move->buttons().testFlag(Qt::LeftButton)) {
        // The release went elsewhere.
        Finish(watched);
        return false;
      }
      if (window_) {
        const QPointF delta = move->globalPosition() - pressGlobal_;
        window_->move(windowStart_ + delta.toPoint());
      }
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return true;
      Finish(watched);
      return true;
    case QEvent::Hide:
      Finish(watched);
      return false;
    default:
      return false;
    }
  }

private:
  // The place to move the window to for it to stay where it is. The toolkit
  // counts an X border (dwm's) in the frame, then puts the border where it
  // means the frame to go: without this, each drag lands a border lower.
  static QPoint WhereMoveKeepsIt(const QWidget &window) {
    const int border = x11::BorderWidth(window);
    return window.pos() - QPoint(border, border);
  }

  void Finish(QObject *watched) {
    watched->removeEventFilter(this);
    deleteLater();
  }

  QPointer<QWidget> window_;
  QPointF pressGlobal_;
  QPoint windowStart_;
};

} // namespace

void StartWindowDrag(QWidget *source, const QMouseEvent &press) {
  if (press.button() != Qt::LeftButton)
    return;
  // There is one pointer, so a new press ends any drag still open.
  static QPointer<ManualWindowMove> current;
  delete current.data();
  // A drag surface is the borderless window's frame: the window hears of the
  // press as one on its frame before the move begins, and may get ready.
  QWidget *window = source->window();
  QMouseEvent framePress(QEvent::NonClientAreaMouseButtonPress,
                         window->mapFromGlobal(press.globalPosition()), press.globalPosition(),
                         press.button(), press.buttons(), press.modifiers());
  QCoreApplication::sendEvent(window, &framePress);
  QWindow *handle = window->windowHandle();
  if (handle && handle->startSystemMove())
    return;
  current = new ManualWindowMove(source, press.globalPosition());
}

} // namespace skin
