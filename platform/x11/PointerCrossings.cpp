#include "platform/x11/PointerCrossings.h"

#include "platform/x11/Connection.h"

#include <QCoreApplication>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace x11 {

PointerCrossings::PointerCrossings(const QWidget &window) : window_(&window) {
  xcb_connection_t *connection = Connection();
  if (connection == nullptr)
    return;
  const xcb_query_extension_reply_t *input = xcb_get_extension_data(connection, &xcb_input_id);
  if (input != nullptr && input->present)
    inputOpcode_ = input->major_opcode;
  QCoreApplication::instance()->installNativeEventFilter(this);
  watching_ = true;
}

PointerCrossings::~PointerCrossings() {
  if (watching_ && QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The toolkit hears of enters by the core event, or by XInput 2's where it
// asked for those.
bool PointerCrossings::nativeEventFilter(const QByteArray &, void *message, qintptr *) {
  const auto *event = static_cast<const xcb_generic_event_t *>(message);
  const std::uint8_t type = event->response_type & 0x7f;
  if (type == XCB_ENTER_NOTIFY) {
    const auto *enter = static_cast<const xcb_enter_notify_event_t *>(message);
    NoteEnter(enter->event, enter->mode, enter->detail);
  } else if (type == XCB_GE_GENERIC && inputOpcode_ != 0) {
    const auto *generic = static_cast<const xcb_ge_generic_event_t *>(message);
    if (generic->extension == inputOpcode_ && generic->event_type == XCB_INPUT_ENTER) {
      const auto *enter = static_cast<const xcb_input_enter_event_t *>(message);
      NoteEnter(enter->event, enter->mode, enter->detail);
    }
  }
  return false;
}

// Only enters the toolkit passes on count: the pointer crossing into the
// window itself, not into a child of it or through it.
void PointerCrossings::NoteEnter(std::uint32_t target, std::uint8_t mode, std::uint8_t detail) {
  if (window_ == nullptr || !window_->testAttribute(Qt::WA_WState_Created) ||
      target != static_cast<std::uint32_t>(window_->winId()))
    return;
  if (mode != XCB_NOTIFY_MODE_NORMAL && mode != XCB_NOTIFY_MODE_UNGRAB)
    return;
  if (detail == XCB_NOTIFY_DETAIL_VIRTUAL || detail == XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL)
    return;
  enterEndedGrab_ = mode == XCB_NOTIFY_MODE_UNGRAB;
}

} // namespace x11
