/*
 * Moves the bar between screen and tray, keeping no state but N1's caption. ToggleTray reads it to
 * pick a direction and rewrites it last; the other entry points test it before acting.
 */
#include "bar/TrayToggle.h"

#include "platform/base/Messages.h"
#include "platform/base/NotifyIconCommands.h"

#include <string>

namespace bar {
namespace {

// The caption is searched as code page 936 bytes, as the menu's texts are.
bool CaptionOffersMinimize(const std::string &caption) {
  return caption.find(kMinimizeCaption) != std::string::npos;
}

// Any caption without 最小化 counts as in the tray, even an empty one.
bool InTray(const TrayHost &host) {
  return !CaptionOffersMinimize(host.N1Caption());
}

} // namespace

void ToggleTray(TrayHost &host, NotifyIconData &record) {
  if (CaptionOffersMinimize(host.N1Caption())) {
    FillForTray(record, host.MainWindowHandle(), host.ApplicationIconHandle());
    host.Minimize();
    host.ShowApplicationWindow(user::SW_HIDE);
    if (!host.ShellNotifyIcon(tray::NIM_ADD, record)) {
      // No icon to come back through: keep the taskbar entry, the
      // application stays minimised.
      host.ShowApplicationWindow(user::SW_SHOW);
      return;
    }
    // Reached only once the icon is in; after a refusal N1 is unchanged, so the next toggle tries
    // the tray again.
    host.SetN1Caption(kShowMainWindowCaption);
  } else {
    host.ShellNotifyIcon(tray::NIM_DELETE, record);
    host.ShowApplicationWindow(user::SW_SHOW);
    host.Restore();
    host.SetN1Caption(kMinimizeCaption);
  }
}

void TrayNotify(std::uint32_t lParam, TrayHost &tray, TrayMenuHost &menu) {
  // ToggleTray goes either way: without the InTray test, a vanished area would send a bar on
  // screen to the tray.
  if (lParam == user::WM_RBUTTONDOWN)
    menu.PopupMenu1At(menu.CursorPos());
  else if (lParam == tray::NIN_AREAGONE && InTray(tray))
    ToggleTray(tray);
}

void BringBarBack(TrayHost &host) {
  if (InTray(host)) {
    ToggleTray(host);
    return;
  }
  host.ShowApplicationWindow(user::SW_SHOW);
  host.Restore();
}

void RemoveTrayIconAtExit(TrayHost &host, const NotifyIconData &record) {
  if (InTray(host))
    host.ShellNotifyIcon(tray::NIM_DELETE, record);
}

} // namespace bar
