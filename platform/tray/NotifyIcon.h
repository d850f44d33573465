#pragma once

#include "platform/base/NotifyIconCommands.h"
#include "platform/base/NotifyIconData.h"
#include "platform/base/ScopedHook.h"

#include <cstdint>
#include <functional>

class QMenu;

// Stand-in for the shell's notification-area service: an icon with a
// tooltip in the desktop's notification area (the tray), through Qt's system
// tray support (the StatusNotifierItem protocol where the desktop has a
// watcher for it, else the X11 system tray embedding protocol).
namespace tray {

// NIM_ADD puts the icon of (hWnd, uID) into the notification area. With
// NIF_MESSAGE each mouse event over it, as far as the desktop reports it,
// is posted to hWnd as uCallbackMessage with uID as wParam and the mouse
// message as lParam: a right-button press (or the desktop's request for the
// icon's menu) as WM_RBUTTONDOWN, a left-button press or activation as
// WM_LBUTTONDOWN, a left double click as WM_LBUTTONDBLCLK, a middle press as
// WM_MBUTTONDOWN. NIM_DELETE takes the icon of (hWnd, uID) out again.
//
// When the notification area holding the icon goes away, NIN_AREAGONE is
// posted the same way (with NIF_MESSAGE).
//
// Returns false, changing nothing, for a record whose cbSize is not 88, an
// unknown command, an add without a known icon or of an icon that is
// already there, a delete of an icon that is not there, and when the desktop
// has no notification area or the icon did not appear in it.
bool Shell_NotifyIconA(std::uint32_t message, const NotifyIconData &record);

// The menu of the icons of hWnd, for notification areas that draw an icon's
// menu themselves and tell the program only which item was chosen
// (StatusNotifierItem hosts: Plasma, Xfce, LXQt, GNOME's AppIndicator). Such
// an area shows the menu's actions, with their current texts, and triggers
// the one chosen. Areas that pass the mouse events on (the X11 embedding
// protocol) never use it: there the callback message reports the right-button
// press as before. Takes effect for icons added afterwards.
void SetNotifyIconMenu(std::uint32_t hWnd, QMenu *menu);

using NotifyIconService = std::function<bool(std::uint32_t message, const NotifyIconData &record)>;

// For tests: the service stands in for the notification area while the
// guard lives; it receives each call as made and its answer is returned. An
// empty service means the real notification area.
class OverrideNotifyIconService : vcl::ScopedHook<NotifyIconService> {
public:
  explicit OverrideNotifyIconService(NotifyIconService service);
};

} // namespace tray
