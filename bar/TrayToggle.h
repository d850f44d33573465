#pragma once

#include "bar/TrayIconData.h"
#include "platform/base/Geometry.h"

#include <cstdint>
#include <string>

namespace bar {

// What ToggleTray needs of the main window and the platform. The caption of
// the tray menu's N1 item (code page 936 bytes) is the one record of where
// the bar is: while it contains "最小化" the bar is on screen, while it reads
// "显示主窗口" the bar is in the tray.
class TrayHost {
public:
  virtual ~TrayHost() = default;

  virtual std::string N1Caption() const = 0;
  virtual void SetN1Caption(const std::string &caption) = 0;

  virtual std::uint32_t MainWindowHandle() const = 0;
  virtual std::uint32_t ApplicationIconHandle() const = 0;

  // Minimise and restore the application, and with it the main window.
  virtual void Minimize() = 0;
  virtual void Restore() = 0;
  // SW_HIDE takes the application's taskbar entry away, SW_SHOW brings it back.
  virtual void ShowApplicationWindow(int showCommand) = 0;
  // NIM_ADD or NIM_DELETE; false when the notification area refused.
  virtual bool ShellNotifyIcon(std::uint32_t message, const NotifyIconData &record) = 0;

protected:
  TrayHost() = default;
  TrayHost(const TrayHost &) = default;
  TrayHost &operator=(const TrayHost &) = default;
};

// What the tray callback needs: the pointer's screen position for the event
// being handled (where the notification area says the event happened, when
// it says so) and the tray menu PopupMenu1, shown with its top-left corner
// at a screen point.
class TrayMenuHost {
public:
  virtual ~TrayMenuHost() = default;

  virtual geometry::Point CursorPos() const = 0;
  virtual void PopupMenu1At(geometry::Point screenPosition) = 0;

protected:
  TrayMenuHost() = default;
  TrayMenuHost(const TrayMenuHost &) = default;
  TrayMenuHost &operator=(const TrayMenuHost &) = default;
};

// Puts the bar into the tray or brings it back, as the caption of N1 says.
// When the notification area refuses the icon, the bar is minimised to its
// taskbar entry instead, so that it can always be brought back, and N1 keeps
// "最小化".
void ToggleTray(TrayHost &host, NotifyIconData &record = TrayIconData);

// The tray callback: lParam is the mouse event over the icon. A right-button
// press opens the tray menu at the pointer; every other event is ignored.
// When the notification area went away while the bar was in it, the bar
// comes back as N1 brings it back.
void TrayNotify(std::uint32_t lParam, TrayHost &tray, TrayMenuHost &menu);

// Brings the bar back on screen wherever it is: out of the tray, or up from
// its taskbar entry.
void BringBarBack(TrayHost &host);

// Takes the icon out of the notification area when the program ends while
// the bar is in the tray; does nothing while the bar is on screen.
void RemoveTrayIconAtExit(TrayHost &host, const NotifyIconData &record = TrayIconData);

// N1's captions, code page 936.
inline constexpr char kMinimizeCaption[] = "\xD7\xEE\xD0\xA1\xBB\xAF"; // 最小化
inline constexpr char kShowMainWindowCaption[] =
    "\xCF\xD4\xCA\xBE\xD6\xF7\xB4\xB0\xBF\xDA"; // 显示主窗口

} // namespace bar
