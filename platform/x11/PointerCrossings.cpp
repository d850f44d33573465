#include "platform/x11/PointerCrossings.h"

#include "platform/x11/Connection.h"

#include <QCoreApplication>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <xcb/xinput.h>

namespace x11 {
namespace {

// The extension as libxcb knows it, by name; libxcb keeps its number here.
// Only the event layouts of xcb/xinput.h are used, so its library, which the
// toolkit does not load, is not linked for one name.
xcb_extension_t inputExtension{"XInputExtension", 0};

// XInput 2 sends the buttons down as a bit mask, bit n for button n, in the
// words that follow the event.
bool LeftButtonHeld(const xcb_input_enter_event_t &crossing) {
  if (crossing.buttons_len == 0)
    return false;
  const auto *buttons = reinterpret_cast<const std::uint32_t *>(&crossing + 1);
  return (buttons[0] & (1U << 1)) != 0;
}

} // namespace

PointerCrossings::PointerCrossings(const QWidget &window) : window_(&window) {
  xcb_connection_t *connection = Connection();
  if (connection == nullptr)
    return;
  const xcb_query_extension_reply_t *input = xcb_get_extension_data(connection, &inputExtension);
  if (input != nullptr && input->present)
    inputOpcode_ = input->major_opcode;
  QCoreApplication::instance()->installNativeEventFilter(this);
  watching_ = true;
}

PointerCrossings::~PointerCrossings() {
  if (watching_ && QCoreApplication::instance() != nullptr)
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The toolkit hears of crossings by the core events, or by XInput 2's where
// it asked for those.
bool PointerCrossings::nativeEventFilter(const QByteArray &, void *message, qintptr *) {
  const auto *event = static_cast<const xcb_generic_event_t *>(message);
  const std::uint8_t type = event->response_type & 0x7f;
  if (type == XCB_ENTER_NOTIFY || type == XCB_LEAVE_NOTIFY) {
    const auto *crossing = static_cast<const xcb_enter_notify_event_t *>(message);
    const RootPoint root{crossing->root_x, crossing->root_y};
    if (type == XCB_ENTER_NOTIFY)
      NoteEnter(crossing->event, crossing->mode, crossing->detail, root);
    else
      NoteLeave(crossing->event, crossing->mode, crossing->detail,
                (crossing->state & XCB_BUTTON_MASK_1) != 0, root);
  } else if (type == XCB_MOTION_NOTIFY) {
    const auto *motion = static_cast<const xcb_motion_notify_event_t *>(message);
    NoteMotion(motion->event, {motion->root_x, motion->root_y});
  } else if (type == XCB_MAP_NOTIFY) {
    // Shown (again).
    if (IsWindow(static_cast<const xcb_map_notify_event_t *>(message)->window))
      shownAgain_ = true;
  } else if (type == XCB_GE_GENERIC && inputOpcode_ != 0) {
    const auto *generic = static_cast<const xcb_ge_generic_event_t *>(message);
    if (generic->extension != inputOpcode_)
      return false;
    // Their points are 16.16 fixed point.
    if (generic->event_type == XCB_INPUT_ENTER || generic->event_type == XCB_INPUT_LEAVE) {
      const auto *crossing = static_cast<const xcb_input_enter_event_t *>(message);
      const RootPoint root{crossing->root_x >> 16, crossing->root_y >> 16};
      if (generic->event_type == XCB_INPUT_ENTER)
        NoteEnter(crossing->event, crossing->mode, crossing->detail, root);
      else
        NoteLeave(crossing->event, crossing->mode, crossing->detail, LeftButtonHeld(*crossing),
                  root);
    } else if (generic->event_type == XCB_INPUT_MOTION) {
      const auto *motion = static_cast<const xcb_input_motion_event_t *>(message);
      NoteMotion(motion->event, {motion->root_x >> 16, motion->root_y >> 16});
    }
  }
  return false;
}

bool PointerCrossings::IsWindow(std::uint32_t target) const {
  return window_ != nullptr && window_->testAttribute(Qt::WA_WState_Created) &&
         target == static_cast<std::uint32_t>(window_->winId());
}

// Only crossings the toolkit passes on count: the pointer crossing into or
// out of the window itself, not into a child of it or through it.
void PointerCrossings::NoteEnter(std::uint32_t target, std::uint8_t mode, std::uint8_t detail,
                                 RootPoint root) {
  if (!IsWindow(target) || (mode != XCB_NOTIFY_MODE_NORMAL && mode != XCB_NOTIFY_MODE_UNGRAB) ||
      detail == XCB_NOTIFY_DETAIL_VIRTUAL || detail == XCB_NOTIFY_DETAIL_NONLINEAR_VIRTUAL)
    return;
  enterEndedGrab_ = mode == XCB_NOTIFY_MODE_UNGRAB;
  enterWithoutPointer_ = shownAgain_ && root == lastLeave_;
}

void PointerCrossings::NoteLeave(std::uint32_t target, std::uint8_t mode, std::uint8_t detail,
                                 bool buttonHeld, RootPoint root) {
  // A grab that ends with the pointer off the window (fvwm's move loop, let
  // go over its frame's border) is told to another window, the root: the
  // move loop is over without a crossing of the window's own.
  if (!IsWindow(target) && mode == XCB_NOTIFY_MODE_UNGRAB)
    moveLoopTookPointer_ = false;
  if (!IsWindow(target) || (mode != XCB_NOTIFY_MODE_NORMAL && mode != XCB_NOTIFY_MODE_GRAB) ||
      detail == XCB_NOTIFY_DETAIL_VIRTUAL)
    return;
  moveLoopTookPointer_ = buttonHeld && mode == XCB_NOTIFY_MODE_NORMAL;
  lastLeave_ = root;
  shownAgain_ = false;
  enterWithoutPointer_ = false;
}

void PointerCrossings::NoteMotion(std::uint32_t target, RootPoint root) {
  if (!IsWindow(target) || root == lastLeave_)
    return;
  shownAgain_ = false;
  if (std::exchange(enterWithoutPointer_, false) && pointerArrived_)
    pointerArrived_();
}

} // namespace x11
