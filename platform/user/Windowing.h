#pragma once

#include "platform/base/Messages.h"

#include <QPoint>
#include <qwindowdefs.h>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

// Stand-ins for the desktop's window services: showing and hiding a
// top-level window by its handle, the pointer's position, and messages
// posted to a window of this program. A window handle is the window's
// native id (the X11 window id on X11).
namespace user {

// SW_HIDE takes a top-level window of this program off the screen and out
// of the taskbar: the window is withdrawn, so the window manager forgets it.
// SW_SHOW maps it again, in the state it had (a minimised window comes back
// minimised, with its taskbar entry). Returns whether the window was shown
// before; false also for a handle that names no window of this program.
bool ShowWindow(WId window, int showCommand);

// The pointer's position in screen coordinates.
QPoint GetCursorPos();

struct TMessage {
  std::uint32_t Msg = 0;
  std::uintptr_t WParam = 0;
  std::intptr_t LParam = 0;
  // Where on the screen the event happened, when its sender knew it.
  std::optional<QPoint> Pt;
};
using MessageHandler = std::function<void(const TMessage &)>;

// Makes handler the window's handler of one message, for as long as the
// window lives; an empty handler removes it.
void SetMessageHandler(QWidget *window, std::uint32_t message, MessageHandler handler);

// Queues a message for a window of this program. The window's handler of
// that message runs later from the message loop, through vcl::RunHandler;
// a message the window has no handler for is dropped. Returns false when
// the handle names no window of this program. at is where on the screen the
// event happened, when the sender knows it (GetMessagePos gives it back).
bool PostMessage(WId window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam,
                 std::optional<QPoint> at = std::nullopt);

// Inside a message's handler: the screen point the message was posted with,
// or the pointer's position for a message posted without one.
QPoint GetMessagePos();

} // namespace user
