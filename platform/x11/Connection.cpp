/*
 * Reaches the X server through Qt's own connection, for window manager requests and property
 * reads. Connection supplies the handle that callers pass to the other functions, and Atom keeps
 * the server's answers by name. InternAtom and PropertyValues wait for a reply, while
 * RequestWmState just sends an event.
 */
#include "platform/x11/Connection.h"

#include <QGuiApplication>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace x11 {

xcb_connection_t *Connection() {
  // Asking the application for its native interface compares interface
  // names, and the auto-hide tick asks every 50 ms: the answer is kept for
  // as long as that application object lives.
  static QPointer<QGuiApplication> askedOf;
  static xcb_connection_t *connection = nullptr;
  if (qGuiApp == nullptr)
    return nullptr;
  // The pointer clears itself when the application is destroyed, so a later one is asked afresh
  // even at the same address. A null answer, from a platform other than X11, is kept too.
  if (askedOf != qGuiApp) {
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    connection = x11 != nullptr ? x11->connection() : nullptr;
    askedOf = qGuiApp;
  }
  return connection;
}

xcb_atom_t InternAtom(xcb_connection_t *connection, const char *name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  // The reply is allocated with malloc and belongs to the caller, hence free.
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_atom_t Atom(xcb_connection_t *connection, const char *name) {
  static xcb_connection_t *for_ = nullptr;
  static std::unordered_map<std::string, xcb_atom_t> atoms;
  // Atom numbers hold for one server, so a change of connection empties the cache.
  if (for_ != connection) {
    atoms.clear();
    for_ = connection;
  }
  const auto [entry, added] = atoms.try_emplace(name, XCB_ATOM_NONE);
  // A failed lookup leaves XCB_ATOM_NONE in the entry, and the next call asks again.
  if (added || entry->second == XCB_ATOM_NONE)
    entry->second = InternAtom(connection, name);
  return entry->second;
}

void RequestWmState(xcb_connection_t *connection, xcb_window_t window, WmStateAction action,
                    xcb_atom_t first, xcb_atom_t second) {
  // The last field says who asks: 1, an application.
  constexpr std::uint32_t kSourceApplication = 1;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom(connection, "_NET_WM_STATE");
  message.data.data32[0] = static_cast<std::uint32_t>(action);
  message.data.data32[1] = first;
  message.data.data32[2] = second;
  message.data.data32[3] = kSourceApplication;
  // The request goes to the root of the first screen, where the window manager listens with these
  // two masks. It is queued in the connection's buffer and goes out with the next flush at the
  // latest.
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char *>(&message));
}

// The limit, longest, counts 32-bit values, and anything beyond it is cut off. A missing property
// has format 0 and gives an empty list, as does a failed request.
std::vector<std::uint32_t> PropertyValues(xcb_connection_t *connection, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type,
                                          std::uint32_t longest) {
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, property, type, 0, longest), nullptr),
      &std::free);
  if (!reply || reply->format != 32)
    return {};
  const auto *first = static_cast<const std::uint32_t *>(xcb_get_property_value(reply.get()));
  // The length is in bytes, so 12 bytes give 3 values. They are copied out before the reply is
  // freed.
  return {first, first + xcb_get_property_value_length(reply.get()) / 4};
}

} // namespace x11
