#include "Windowing.h"

#include "vcl/Handlers.h"

#include <QCursor>
#include <QMetaObject>
#include <QWidget>

#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace user {
namespace {

using MessageMap = std::map<std::uint32_t, MessageHandler>;

std::unordered_map<const QWidget *, MessageMap> &MessageMaps() {
  static std::unordered_map<const QWidget *, MessageMap> maps;
  return maps;
}

QWidget *WindowByHandle(WId window) {
  return window == 0 ? nullptr : QWidget::find(window);
}

void Deliver(const QWidget *window, const TMessage &message) {
  const auto maps = MessageMaps().find(window);
  if (maps == MessageMaps().end())
    return;
  const auto handler = maps->second.find(message.Msg);
  if (handler == maps->second.end())
    return;
  // A copy, so the handler may replace itself while it runs.
  const MessageHandler run = handler->second;
  vcl::RunHandler([&] { run(message); });
}

} // namespace

bool ShowWindow(WId window, int showCommand) {
  if (showCommand != SW_HIDE && showCommand != SW_SHOW)
    throw std::invalid_argument("ShowWindow: unknown show command " + std::to_string(showCommand));
  QWidget *widget = WindowByHandle(window);
  if (widget == nullptr)
    return false;
  const bool wasVisible = widget->isVisible();
  if (showCommand == SW_HIDE)
    widget->hide();
  else
    widget->show();
  return wasVisible;
}

QPoint GetCursorPos() {
  return QCursor::pos();
}

void SetMessageHandler(QWidget *window, std::uint32_t message, MessageHandler handler) {
  auto &maps = MessageMaps();
  if (!handler) {
    const auto map = maps.find(window);
    if (map != maps.end())
      map->second.erase(message);
    return;
  }
  const auto [map, added] = maps.try_emplace(window);
  if (added)
    QObject::connect(window, &QObject::destroyed, [window] { MessageMaps().erase(window); });
  map->second[message] = std::move(handler);
}

bool PostMessage(WId window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  QWidget *target = WindowByHandle(window);
  if (target == nullptr)
    return false;
  // Queued on the window itself: a window that is destroyed meanwhile
  // takes its pending messages with it.
  QMetaObject::invokeMethod(
      target, [target, posted = TMessage{message, wParam, lParam}] { Deliver(target, posted); },
      Qt::QueuedConnection);
  return true;
}

} // namespace user
