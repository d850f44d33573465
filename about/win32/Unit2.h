#pragma once

#include "about/LogoCycle.h"
#include "platform/picture/Picture.h"

#include <windows.h>

#include <string>
#include <vector>

// The about window on Win32, built from Unit2.ui's declared settings:
// version, terms of use and support contact beside a logo that alternates
// between logo1.bmp and logo2.bmp once a second. Created hidden, its timer
// runs from creation on; closing it only hides it.
class TForm2 {
public:
  TForm2();
  TForm2(const TForm2 &) = delete;
  TForm2 &operator=(const TForm2 &) = delete;
  ~TForm2();

  HWND Handle() const { return handle_; }
  // Answers the messages of its window (see win32::FormWindowProc).
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Shows the window, not modal, in front; already shown, nothing changes.
  void ShowAbout();
  void Timer1Timer();

private:
  void CreateControls();
  void ShowPicture(const picture::Picture &picture);
  void PaintImage1(HDC dc) const;

  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  HICON icon_ = nullptr;
  RECT image1_{};
  HBITMAP picture_ = nullptr;
  SIZE pictureSize_{};
  about::LogoCycle logoCycle_;
};

extern TForm2 *Form2;
