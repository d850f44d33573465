#pragma once

#include "bar/AutoHide.h"
#include "bar/TrayToggle.h"
#include "search/SearchCommand.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// The search bar on Win32: a borderless, always-on-top popup window built
// from Unit1.ui's declared settings, owned by the application's window so
// that the taskbar button is the application's.
class TForm1 : private search::SearchBar,
               private bar::AutoHideWindow,
               private bar::TrayHost,
               private bar::TrayMenuHost {
public:
  TForm1();
  TForm1(const TForm1 &) = delete;
  TForm1 &operator=(const TForm1 &) = delete;
  ~TForm1() override;

  HWND Handle() const { return handle_; }
  // Answers the messages of its window (see win32::FormWindowProc).
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void SkinButton1Click();
  void SkinButton3Click();
  void N1Click();
  void SkinButton2Click();
  void N2Click();
  void N4Click();
  void Timer1Timer();
  void WMTrayNotify(std::uint32_t lParam);
  void CMMouseEnter();
  void CMMouseLeave();

  // Back on screen and in front: the program was started again.
  void BringBack();
  // The class library's look at the pointer after each mouse message: an
  // enter or a leave when it crossed the bar's edge.
  void CheckPointer();

  // The message a second start posts to the running bar.
  static UINT BringBackMessage();

private:
  struct Picture {
    HBITMAP bitmap;
    RECT place;
  };

  void CreateControls();
  void Command(int id, int notification);
  void Paint();
  bool PointerOverBar() const;

  // search::SearchBar: the query, the engine, and what a search does.
  std::string QueryText() const override;
  std::string EngineText() const override;
  void ShowMessage(const std::string &text) override;
  void OpenAddress(const std::string &address) override;

  // bar::TrayHost: N1's caption, the handles, minimising and the tray icon.
  std::string N1Caption() const override;
  void SetN1Caption(const std::string &caption) override;
  std::uint32_t MainWindowHandle() const override;
  std::uint32_t ApplicationIconHandle() const override;
  void Minimize() override;
  void Restore() override;
  void ShowApplicationWindow(int showCommand) override;
  bool ShellNotifyIcon(std::uint32_t message, const bar::NotifyIconData &record) override;
  // bar::TrayMenuHost: where the tray menu opens.
  geometry::Point CursorPos() const override;
  void PopupMenu1At(geometry::Point screenPosition) override;

  // bar::AutoHideWindow: the bar's top and height, moving it, its timer.
  int ClientTop() const override;
  int ClientHeight() const override;
  int EdgeTop() const override;
  void SetClientTop(int top) override;
  bool MoveHeld() const override;
  void SetTimerEnabled(bool enabled) override;

  HWND handle_ = nullptr;
  HWND edit1_ = nullptr;
  HWND comboBox1_ = nullptr;
  HMENU popupMenu1_ = nullptr;
  HFONT font_ = nullptr;
  HFONT labelFont_ = nullptr;
  std::vector<HBITMAP> bitmaps_;
  std::vector<Picture> skinImages_;
  std::vector<std::pair<std::wstring, RECT>> skinLabels_;
  bool pointerOver_ = false;
  bar::AutoHide autoHide_{*this};
};

extern TForm1 *Form1;
