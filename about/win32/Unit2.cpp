#include "about/win32/Unit2.h"

#include "platform/base/Handlers.h"
#include "platform/picture/BitmapFile.h"
#include "platform/picture/JpegDecoder.h"
#include "platform/win32/Application.h"
#include "platform/win32/Text.h"
#include "ui_Unit2.h"

#include <span>
#include <string_view>

TForm2 *Form2 = nullptr;

namespace {

using win32::ControlKind;
namespace ui = declared::TForm2;

constexpr wchar_t kClassName[] = L"TForm2";
constexpr UINT_PTR kTimer1 = 1;
// In the resources (app/win32/Program.rc): the built-in logo, and the
// program's icon, which the window shows too.
constexpr int kBuiltInLogoId = 10;
constexpr int kIconId = 1;

picture::Picture BuiltInLogo() {
  HINSTANCE instance = win32::App->Instance();
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(kBuiltInLogoId), RT_RCDATA);
  HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
  const auto *bytes =
      static_cast<const unsigned char *>(loaded != nullptr ? LockResource(loaded) : nullptr);
  return picture::DecodeJpeg(
      std::span(bytes, bytes != nullptr ? SizeofResource(instance, found) : 0));
}

DWORD Style() {
  return ui::Form.borderStyle == "bsDialog" ? WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
                                            : WS_POPUP;
}

} // namespace

TForm2::TForm2() {
  HINSTANCE instance = win32::App->Instance();
  icon_ = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON, 64, 64, LR_DEFAULTCOLOR));
  win32::RegisterWindowClass(instance, {.name = kClassName,
                                        .procedure = win32::FormWindowProc<TForm2>,
                                        .icon = icon_,
                                        .cursor = LoadCursorW(nullptr, IDC_ARROW),
                                        .background = GetSysColorBrush(COLOR_WINDOW)});

  // The declared size is the client area's; the frame goes around it.
  RECT outer{0, 0, ui::Form.width, ui::Form.height};
  AdjustWindowRectEx(&outer, Style(), FALSE, WS_EX_DLGMODALFRAME);
  handle_ =
      CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, win32::Widen(ui::Form.caption).c_str(),
                      Style(), ui::Form.left, ui::Form.top, outer.right - outer.left,
                      outer.bottom - outer.top, win32::App->Handle(), nullptr, instance, this);
  font_ = CreateFontW(-MulDiv(ui::Form.fontPoints, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH, win32::Widen(ui::Form.fontFamily).c_str());
  CreateControls();
  vcl::RunHandler([this] { ShowPicture(BuiltInLogo()); });
  for (const auto &timer : ui::Timers)
    if (timer.enabled)
      SetTimer(handle_, kTimer1, static_cast<UINT>(timer.intervalMs), nullptr);
}

TForm2::~TForm2() {
  if (handle_ != nullptr)
    DestroyWindow(handle_);
  DeleteObject(font_);
  if (picture_ != nullptr)
    DeleteObject(picture_);
  if (icon_ != nullptr)
    DestroyIcon(icon_);
}

void TForm2::CreateControls() {
  HINSTANCE instance = win32::App->Instance();
  HDC dc = GetDC(handle_);
  HGDIOBJ previous = SelectObject(dc, font_);
  for (const auto &control : ui::Controls) {
    const auto &[x, y, width, height] = control.place;
    if (control.kind == ControlKind::Image) {
      image1_ = {x, y, x + width, y + height};
      continue;
    }
    if (control.kind != ControlKind::Label)
      continue;
    const std::wstring caption = win32::Widen(control.caption);
    // A label sizes itself to its text, trailing blanks included, unless
    // it wraps.
    SIZE size{width, height};
    if (!control.wordWrap)
      GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
    HWND label = CreateWindowExW(
        0, L"STATIC", caption.c_str(),
        WS_CHILD | WS_VISIBLE | SS_NOPREFIX | (control.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP), x,
        y, size.cx, control.wordWrap ? height : size.cy, handle_, nullptr, instance, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
  SelectObject(dc, previous);
  ReleaseDC(handle_, dc);
}

LRESULT TForm2::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT: {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(handle_, &paint);
    PaintImage1(dc);
    EndPaint(handle_, &paint);
    return 0;
  }
  case WM_CTLCOLORSTATIC:
    // Labels on the window's own colour.
    SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  case WM_TIMER:
    if (wParam == kTimer1)
      Timer1Timer();
    return 0;
  case WM_CLOSE:
    ShowWindow(handle_, SW_HIDE);
    return 0;
  default:
    return DefWindowProcW(handle_, message, wParam, lParam);
  }
}

void TForm2::ShowAbout() {
  if (IsWindowVisible(handle_) && !IsIconic(handle_))
    return;
  ShowWindow(handle_, IsIconic(handle_) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(handle_);
}

void TForm2::Timer1Timer() {
  const auto read = [](const std::string &fileName) { return picture::LoadBitmapFile(fileName); };
  if (auto loaded = logoCycle_.Tick(read))
    ShowPicture(*loaded);
}

void TForm2::ShowPicture(const picture::Picture &picture) {
  // 32 bits a pixel, rows top first: the picture's own 0xAARRGGBB layout.
  HBITMAP shown = CreateBitmap(picture.width, picture.height, 1, 32, picture.pixels.data());
  if (shown == nullptr)
    return;
  if (picture_ != nullptr)
    DeleteObject(picture_);
  picture_ = shown;
  pictureSize_ = {picture.width, picture.height};
  InvalidateRect(handle_, &image1_, FALSE);
}

// Stretched to the box, as the picture box is declared.
void TForm2::PaintImage1(HDC dc) const {
  if (picture_ == nullptr)
    return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(source, picture_);
  SetStretchBltMode(dc, HALFTONE);
  StretchBlt(dc, image1_.left, image1_.top, image1_.right - image1_.left,
             image1_.bottom - image1_.top, source, 0, 0, pictureSize_.cx, pictureSize_.cy, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
}
