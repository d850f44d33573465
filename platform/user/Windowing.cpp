#include "platform/user/Windowing.h"

#include "platform/x11/StaysOnTop.h"

#include "platform/base/Handlers.h"
#include "platform/base/ScopedHook.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QWidget>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace user {
namespace {

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent {
public:
  explicit MessageEvent(const TMessage &message) : QEvent(kMessageEvent), message_(message) {}
  const TMessage &Message() const { return message_; }

private:
  TMessage message_;
};

// The point of the message whose handler runs now; handlers may nest (a
// modal dialog runs the message loop).
std::optional<QPoint> &HandledMessagePoint() {
  static std::optional<QPoint> point;
  return point;
}

// A window's handlers, kept by the window as a child: they go with it, and
// so do the messages still queued for it.
class MessageMap : public QObject {
public:
  explicit MessageMap(QWidget *window) : QObject(window) {
    setObjectName(QLatin1String(kName));
    window->installEventFilter(this);
  }

  static MessageMap *Of(QWidget *window) {
    for (QObject *child : window->children())
      if (child->objectName() == QLatin1String(kName))
        return dynamic_cast<MessageMap *>(child);
    return nullptr;
  }

  std::map<std::uint32_t, MessageHandler> handlers;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != kMessageEvent || watched != parent())
      return false;
    const TMessage &message = static_cast<MessageEvent *>(event)->Message();
    const auto handler = handlers.find(message.Msg);
    if (handler != handlers.end()) {
      // A copy, so the handler may replace itself while it runs.
      const MessageHandler run = handler->second;
      const vcl::ScopedHook<std::optional<QPoint>> point(HandledMessagePoint(), message.Pt);
      vcl::RunHandler([&] { run(message); });
    }
    return true;
  }

private:
  static constexpr const char *kName = "user::MessageMap";
};

QWidget *WindowByHandle(WId window) {
  return window == 0 ? nullptr : QWidget::find(window);
}

} // namespace

bool ShowWindow(WId window, int showCommand) {
  if (showCommand != SW_HIDE && showCommand != SW_SHOW)
    throw std::invalid_argument("ShowWindow: unknown show command " + std::to_string(showCommand));
  QWidget *widget = WindowByHandle(window);
  if (widget == nullptr)
    return false;
  const bool wasVisible = widget->isVisible();
  if (showCommand == SW_HIDE) {
    widget->hide();
  } else {
    widget->show();
    if (!wasVisible)
      x11::KeepAboveWhenNextShown(widget);
  }
  return wasVisible;
}

QPoint GetCursorPos() {
  return QCursor::pos();
}

void SetMessageHandler(QWidget *window, std::uint32_t message, MessageHandler handler) {
  MessageMap *map = MessageMap::Of(window);
  if (!handler) {
    if (map != nullptr)
      map->handlers.erase(message);
    return;
  }
  if (map == nullptr)
    map = new MessageMap(window);
  map->handlers[message] = std::move(handler);
}

bool PostMessage(WId window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                 std::optional<QPoint> at) {
  QWidget *target = WindowByHandle(window);
  if (target == nullptr)
    return false;
  QCoreApplication::postEvent(target, new MessageEvent({message, wParam, lParam, at}));
  return true;
}

QPoint GetMessagePos() {
  return HandledMessagePoint().value_or(GetCursorPos());
}

} // namespace user
