/*
 * Finds out whether a system tray is running by building the selection name for the default screen
 * and asking the server who owns it.
 */
#include "platform/x11/SystemTray.h"

#include "platform/x11/Connection.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace x11 {
namespace {

template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

} // namespace

bool SystemTraySelectionOwned() {
  xcb_connection_t *connection = Connection();
  if (connection == nullptr)
    return false;
  // The screen Qt draws on is the display's default one.
  const QByteArray display = qgetenv("DISPLAY");
  const qsizetype dot = display.lastIndexOf('.');
  const qsizetype colon = display.lastIndexOf(':');
  // The screen number follows a dot after the colon: ":0.1" gives "1", while ":0", "a.b:0" and an
  // unset variable give "0".
  const QByteArray screen = dot > colon ? display.mid(dot + 1) : QByteArray("0");
  const QByteArray name = "_NET_SYSTEM_TRAY_S" + screen;

  // The 1 asks for the atom only if it already exists. When it does not, nobody can own the
  // selection, and the question leaves no new atom behind.
  const ReplyPtr<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(
          connection,
          xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(name.size()), name.constData()),
          nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE)
    return false;
  const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom),
                                    nullptr),
      &std::free);
  return owner && owner->owner != XCB_NONE;
}

} // namespace x11
