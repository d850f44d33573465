// The tray's numbers share their names with <windows.h>'s macros: they are
// read before the system's headers define those.
#include "bar/TrayConstants.h"

#include "app/win32/Unit1.h"

#include "about/win32/Unit2.h"
#include "bar/OnScreen.h"
#include "platform/win32/Application.h"
#include "platform/win32/Shell.h"
#include "platform/win32/SkinButton.h"
#include "platform/win32/Text.h"
#include "search/SearchEngines.h"
#include "ui_Unit1.h"

#include <windowsx.h>

#include <array>
#include <cctype>
#include <string_view>

// Runs the search bar as a Win32 popup window: the constructor creates the window, fonts, child
// controls and tray menu from the declared settings, and OnMessage then routes paints, clicks,
// timer ticks and tray callbacks to their handlers. Most handlers hold little logic; they hand the
// form to the search and bar functions, which work through the interfaces it overrides. Creating
// and dispatching must use the same control table, because a control's id is its position there.
// Ticks, leave messages and the end of a move all lead to CheckPointer, which tells the auto-hide
// only when the pointer has crossed the bar's edge.
TForm1 *Form1 = nullptr;

namespace {

using win32::ControlKind;
namespace ui = declared::TForm1;

constexpr wchar_t kClassName[] = L"TForm1";
constexpr UINT_PTR kTimer1 = 1;
// Ids below this belong to menu items, ids from here up to controls, so Command can tell the two
// apart.
constexpr int kFirstControlId = 100;
// The drop-down list shows the eleven engines without a scroll bar.
constexpr int kComboListHeight = 13 * 12;

// Which handler each component's click runs, by the names Unit1.ui gives.
struct Click {
  std::string_view component;
  void (TForm1::*handler)();
};
// The names must match the declared ones exactly: Command ignores a component that has no row
// here.
constexpr std::array kClicks{
    Click{"SkinButton1", &TForm1::SkinButton1Click},
    Click{"SkinButton2", &TForm1::SkinButton2Click},
    Click{"SkinButton3", &TForm1::SkinButton3Click},
    Click{"N1", &TForm1::N1Click},
    Click{"N2", &TForm1::N2Click},
    Click{"N4", &TForm1::N4Click},
};

// Menu item ids follow the items' numbers: N1 is 1, N4 is 4.
UINT MenuItemId(std::string_view name) {
  // Only the last character counts, so a name must be non-empty and end in a digit; "N12" would
  // give 2 and collide with N2.
  return static_cast<UINT>(name.back() - '0');
}
// Must equal MenuItemId("N1"), since the caption is read and changed by this id.
constexpr UINT kN1 = 1;

// A skin picture's resource name: "base.bmp" is BASE_BMP.
std::wstring ResourceName(std::string_view graphicName) {
  std::wstring name;
  // The cast to unsigned char matters because toupper is undefined for negative values other than
  // EOF.
  for (const char c : graphicName)
    name += c == '.' ? L'_' : static_cast<wchar_t>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

RECT ToRect(geometry::Rect place) {
  // A RECT's right and bottom are exclusive: left 10 with width 30 gives right 40.
  return {place.left, place.top, place.left + place.width, place.top + place.height};
}

HWND RootUnderPointer() {
  POINT pointer;
  if (!GetCursorPos(&pointer))
    return nullptr;
  HWND under = WindowFromPoint(pointer);
  // The window found may be a child such as the query box, so climb to its top-level window.
  // GA_ROOT follows parents but not owners, so the result is the bar itself and not the
  // application window that owns it.
  return under != nullptr ? GetAncestor(under, GA_ROOT) : nullptr;
}

// The declared font: its points at the screen's 96 dots per inch.
HFONT DeclaredFont(std::string_view family, int points, DWORD charset) {
  // A negative height asks for the character height without internal leading: 9 points gives -12.
  return CreateFontW(-MulDiv(points, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                     win32::Widen(family).c_str());
}

} // namespace

UINT TForm1::BringBackMessage() {
  // Windows gives the same number to every process that registers this string, which is how a
  // second start and the running bar agree on it.
  static const UINT message = RegisterWindowMessageW(L"yanzhou-search.BringBack");
  return message;
}

TForm1::TForm1() {
  HINSTANCE instance = win32::App->Instance();
  win32::RegisterWindowClass(instance, {.name = kClassName,
                                        .procedure = win32::FormWindowProc<TForm1>,
                                        .icon = win32::App->Icon(),
                                        .cursor = LoadCursorW(nullptr, IDC_ARROW),
                                        .background = GetSysColorBrush(COLOR_BTNFACE)});

  const DWORD exStyle = ui::Form.formStyle == "fsStayOnTop" ? WS_EX_TOPMOST : 0;
  // Created without WS_VISIBLE, so the window stays hidden while it is being filled. The size
  // given here is provisional; CreateControls sets the final one.
  handle_ = CreateWindowExW(exStyle, kClassName, win32::Widen(ui::Form.caption).c_str(),
                            WS_POPUP | WS_CLIPCHILDREN, ui::Form.left, ui::Form.top, ui::Form.width,
                            ui::Form.height, win32::App->Handle(), nullptr, instance, this);
  font_ = DeclaredFont(ui::Form.fontFamily, ui::Form.fontPoints, DEFAULT_CHARSET);
  labelFont_ = DeclaredFont(ui::Form.fontFamily, ui::Form.fontPoints + 1, GB2312_CHARSET);
  CreateControls();
  // Every enabled timer would get the same id, and a later one would replace an earlier one, so
  // this relies on a single declared timer. SetTimerEnabled likewise reads only the first entry.
  for (const auto &timer : ui::Timers)
    if (timer.enabled)
      SetTimer(handle_, kTimer1, static_cast<UINT>(timer.intervalMs), nullptr);
  SetFocus(edit1_);
}

TForm1::~TForm1() {
  // The menu is attached to no window, so Windows does not free it along with one.
  if (popupMenu1_ != nullptr)
    DestroyMenu(popupMenu1_);
  for (HBITMAP bitmap : bitmaps_)
    DeleteObject(bitmap);
  DeleteObject(font_);
  DeleteObject(labelFont_);
}

void TForm1::CreateControls() {
  HINSTANCE instance = win32::App->Instance();
  // Each loaded bitmap is also kept in bitmaps_, which is the list the destructor frees.
  const auto picture = [&](std::string_view name) {
    HBITMAP bitmap = LoadBitmapW(instance, ResourceName(name).c_str());
    bitmaps_.push_back(bitmap);
    return bitmap;
  };
  int id = kFirstControlId;
  for (const auto &control : ui::Controls) {
    const auto &[x, y, width, height] = control.place;
    HWND made = nullptr;
    switch (control.kind) {
    case ControlKind::SkinImage:
      // Pictures and labels get no child window; they are only recorded here, and Paint draws
      // them.
      skinImages_.push_back({picture(control.graphicName), ToRect(control.place)});
      break;
    case ControlKind::SkinLabel:
      skinLabels_.emplace_back(win32::Widen(control.caption), ToRect(control.place));
      break;
    case ControlKind::SkinButton:
      // The whole window is the skin surface: the form's client size is
      // the surface's, 350 x 50.
      made = win32::CreateSkinButton(handle_, id, control.place, picture(control.graphicName),
                                     control.hint);
      break;
    case ControlKind::Edit:
      made = edit1_ = CreateWindowExW(
          WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, x, y,
          width, height, handle_, reinterpret_cast<HMENU>(id), instance, nullptr);
      break;
    case ControlKind::ComboBox:
      // A combo box's creation height includes its drop-down list, hence the added list height.
      made = comboBox1_ = CreateWindowExW(0, L"COMBOBOX", L"",
                                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL |
                                              CBS_DROPDOWN | CBS_AUTOHSCROLL,
                                          x, y, width, height + kComboListHeight, handle_,
                                          reinterpret_cast<HMENU>(id), instance, nullptr);
      for (const auto &engine : search::SearchEngines)
        SendMessageW(comboBox1_, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(win32::Widen(engine.displayName).c_str()));
      // At 13 pixels a row, eleven engines need 143 of the 156 pixels in kComboListHeight.
      SendMessageW(comboBox1_, CB_SETITEMHEIGHT, 0, 13);
      // This sets the edit field's text without selecting a list entry. The field also accepts
      // typing, so the engine text need not be one of the listed names.
      SetWindowTextW(comboBox1_, win32::Widen(control.caption).c_str());
      break;
    case ControlKind::Label:
    case ControlKind::Image:
      break;
    }
    if (made != nullptr)
      SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    // Counted even for entries that make no window, so that id minus kFirstControlId stays the
    // table index: the third entry is 102 whatever came before it.
    ++id;
  }
  // The client size is the skin surface's.
  RECT surface{0, 0, 0, 0};
  // UnionRect ignores empty rectangles, so the zero start adds nothing and the result is the box
  // around all the pictures. Its right and bottom serve as the size, measured from the client
  // origin.
  for (const auto &image : skinImages_)
    UnionRect(&surface, &surface, &image.place);
  // The popup style has no border or caption, so the window size and client size are the same.
  SetWindowPos(handle_, nullptr, 0, 0, surface.right, surface.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  popupMenu1_ = CreatePopupMenu();
  for (const auto &item : ui::MenuItems)
    AppendMenuW(popupMenu1_, MF_STRING, MenuItemId(item.name), win32::Widen(item.caption).c_str());
}

// Returning 0 marks a message as handled; whatever is not answered here must reach DefWindowProcW.
LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_PAINT:
    Paint();
    return 0;
  case WM_NCHITTEST: {
    // A press on the background or the label moves the window.
    const LRESULT hit = DefWindowProcW(handle_, message, wParam, lParam);
    // Because of this answer, mouse input on the background arrives as non-client messages, so its
    // leave is WM_NCMOUSELEAVE and CheckPointer has to ask for it with TME_NONCLIENT.
    return hit == HTCLIENT ? HTCAPTION : hit;
  }
  case WM_COMMAND:
    Command(LOWORD(wParam), HIWORD(wParam));
    return 0;
  case WM_TIMER:
    if (wParam == kTimer1)
      Timer1Timer();
    return 0;
  case WM_EXITSIZEMOVE:
    // A move loop ends without telling where the pointer went.
    CheckPointer();
    return 0;
  case WM_NCMOUSELEAVE:
  case WM_MOUSELEAVE:
    CheckPointer();
    return 0;
  case WM_CLOSE:
    // DestroyWindow sends WM_DESTROY before it returns, so the clean-up below has already run by
    // the next line.
    DestroyWindow(handle_);
    return 0;
  case WM_DESTROY:
    // Done first, while handle_ still names an existing window.
    bar::RemoveTrayIconAtExit(*this);
    KillTimer(handle_, kTimer1);
    PostQuitMessage(0);
    return 0;
  default:
    break;
  }
  if (message == bar::WM_TRAYNOTIFY) {
    WMTrayNotify(static_cast<std::uint32_t>(lParam));
    return 0;
  }
  // The number is known only at run time, so it cannot be a case label in the switch above.
  if (message == BringBackMessage()) {
    BringBack();
    return 0;
  }
  return DefWindowProcW(handle_, message, wParam, lParam);
}

// Turns an id back into a declared name, then runs that name's click. Id 102 is ui::Controls[2];
// id 1 with notification 0 is the menu's N1. An id that matches nothing leaves the name empty, and
// no handler runs.
void TForm1::Command(int id, int notification) {
  std::string_view component;
  if (id >= kFirstControlId && id < kFirstControlId + static_cast<int>(std::size(ui::Controls)))
    component = ui::Controls[static_cast<std::size_t>(id - kFirstControlId)].name;
  for (const auto &item : ui::MenuItems)
    if (notification == 0 && static_cast<int>(MenuItemId(item.name)) == id && id < kFirstControlId)
      component = item.name;
  if (component == "ComboBox1") {
    // While the engine list is open the bar stays where it is.
    if (notification == CBN_DROPDOWN)
      autoHide_.PopupOpened();
    else if (notification == CBN_CLOSEUP)
      autoHide_.PopupClosed(PointerOverBar());
    return;
  }
  // BN_CLICKED is itself 0, the value a menu choice carries, so buttons and menu items both pass
  // this test.
  for (const auto &click : kClicks)
    if (click.component == component && (notification == BN_CLICKED || notification == 0))
      (this->*click.handler)();
}

void TForm1::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(handle_, &paint);
  HDC source = CreateCompatibleDC(dc);
  // Drawn in declared order, so a later picture covers an earlier one, and the labels go on top of
  // them all.
  for (const auto &image : skinImages_) {
    HGDIOBJ previous = SelectObject(source, image.bitmap);
    BitBlt(dc, image.place.left, image.place.top, image.place.right - image.place.left,
           image.place.bottom - image.place.top, source, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC again: it can be selected into only one at a time and
    // cannot be deleted while selected.
    SelectObject(source, previous);
  }
  DeleteDC(source);
  // Keeps the text from filling a box of background colour over the picture.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  HGDIOBJ previousFont = SelectObject(dc, labelFont_);
  for (auto &[caption, place] : skinLabels_)
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &place,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previousFont);
  EndPaint(handle_, &paint);
}

void TForm1::SkinButton1Click() {
  search::RunSearchCommand(*this);
}

void TForm1::SkinButton3Click() {
  // SendMessageW returns only after the window has been destroyed, so nothing that needs handle_
  // may follow it.
  SendMessageW(handle_, WM_CLOSE, 0, 0);
}

void TForm1::N1Click() {
  bar::ToggleTray(*this);
}

void TForm1::SkinButton2Click() {
  bar::ToggleTray(*this);
}

void TForm1::N2Click() {
  Form2->ShowAbout();
}

void TForm1::N4Click() {
  SendMessageW(handle_, WM_CLOSE, 0, 0);
}

void TForm1::Timer1Timer() {
  // The step before the pointer check: an enter the check finds stops the
  // slide, and no step may follow it in the same tick.
  autoHide_.Tick();
  CheckPointer();
}

void TForm1::WMTrayNotify(std::uint32_t lParam) {
  // The form is passed twice because it plays two parts: the tray host and the host of the tray's
  // menu.
  bar::TrayNotify(lParam, *this, *this);
}

void TForm1::CMMouseEnter() {
  autoHide_.MouseEnter();
}

void TForm1::CMMouseLeave() {
  autoHide_.MouseLeave();
}

void TForm1::BringBack() {
  bar::BringBarBack(*this);
  autoHide_.Stop();
  RECT window;
  // Measured after the two calls above, so the correction starts from where they leave the bar.
  GetWindowRect(handle_, &window);
  // GetMonitorInfoW fails unless the structure's size is filled in first.
  MONITORINFO monitor{sizeof monitor, {}, {}, 0};
  GetMonitorInfoW(MonitorFromWindow(handle_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const geometry::Rect work{monitor.rcWork.left, monitor.rcWork.top,
                            monitor.rcWork.right - monitor.rcWork.left,
                            monitor.rcWork.bottom - monitor.rcWork.top};
  const geometry::Point inside = bar::WholeInside(
      {window.left, window.top, window.right - window.left, window.bottom - window.top}, work);
  SetWindowPos(handle_, nullptr, inside.x, inside.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetForegroundWindow(handle_);
}

// Another window covering the bar at the pointer counts as not over, and so does the engine box's
// open list, which is a top-level window of its own.
bool TForm1::PointerOverBar() const {
  return IsWindowVisible(handle_) && RootUnderPointer() == handle_;
}

void TForm1::CheckPointer() {
  if (handle_ == nullptr)
    return;
  const bool over = PointerOverBar();
  if (over) {
    // Ask for a leave from whichever window the pointer is in: the bar's
    // background is its non-client area (a caption), a control is its own.
    POINT pointer;
    GetCursorPos(&pointer);
    HWND under = WindowFromPoint(pointer);
    // A leave request is used up once it is answered, so it is renewed on each check while the
    // pointer is over the bar, before the early return for an unchanged state.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, under, 0};
    if (under == handle_)
      track.dwFlags |= TME_NONCLIENT;
    TrackMouseEvent(&track);
  }
  if (over == pointerOver_)
    return;
  // Stored before the call, so a check reached from within the handler sees the new state and does
  // not report the same crossing twice.
  pointerOver_ = over;
  if (over)
    CMMouseEnter();
  else
    CMMouseLeave();
}

std::string TForm1::QueryText() const {
  // One extra place holds the terminator, and the returned count then trims it: "abc" needs 4
  // characters and ends up with 3. The reported length may also exceed the real one, which the
  // same trim corrects.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit1_)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(edit1_, text.data(), static_cast<int>(text.size()))));
  return win32::Narrow(text);
}

std::string TForm1::EngineText() const {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(comboBox1_)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(comboBox1_, text.data(), static_cast<int>(text.size()))));
  return win32::Narrow(text);
}

void TForm1::ShowMessage(const std::string &text) {
  win32::App->ShowMessage(text);
}

void TForm1::OpenAddress(const std::string &address) {
  win32::OpenAddress(handle_, address);
}

std::string TForm1::N1Caption() const {
  // Holds at most 63 characters and the terminator; a longer caption is cut. It starts zeroed, so
  // a failed read gives an empty string.
  wchar_t caption[64] = {};
  GetMenuStringW(popupMenu1_, kN1, caption, static_cast<int>(std::size(caption)), MF_BYCOMMAND);
  return win32::Narrow(caption);
}

void TForm1::SetN1Caption(const std::string &caption) {
  // The second kN1 is the item's new id. It must stay the same, or later lookups by kN1 would not
  // find the item.
  ModifyMenuW(popupMenu1_, kN1, MF_BYCOMMAND | MF_STRING, kN1, win32::Widen(caption).c_str());
}

std::uint32_t TForm1::MainWindowHandle() const {
  // Window handles have only 32 significant bits even in a 64-bit process, so the narrowing loses
  // nothing.
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle_));
}

std::uint32_t TForm1::ApplicationIconHandle() const {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(win32::App->Icon()));
}

void TForm1::Minimize() {
  win32::App->Minimize();
}

void TForm1::Restore() {
  win32::App->Restore();
}

void TForm1::ShowApplicationWindow(int showCommand) {
  // Acts on the application's window, which owns the bar and has the taskbar button, and not on
  // handle_.
  ShowWindow(win32::App->Handle(), showCommand);
}

bool TForm1::ShellNotifyIcon(std::uint32_t message, const bar::NotifyIconData &record) {
  return win32::NotifyIcon(message, record);
}

geometry::Point TForm1::CursorPos() const {
  POINT pointer{0, 0};
  GetCursorPos(&pointer);
  return {pointer.x, pointer.y};
}

void TForm1::PopupMenu1At(geometry::Point screenPosition) {
  // The menu closes when the user clicks elsewhere only if the window
  // that owns it is in front; its choice comes as WM_COMMAND, from the loop.
  SetForegroundWindow(handle_);
  TrackPopupMenu(popupMenu1_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, screenPosition.x,
                 screenPosition.y, 0, handle_, nullptr);
  // The customary empty message after a tray menu: it makes the owning window's queue turn over,
  // so that the menu closes properly the next time it is opened.
  PostMessageW(handle_, WM_NULL, 0, 0);
}

int TForm1::ClientTop() const {
  RECT window;
  GetWindowRect(handle_, &window);
  return window.top;
}

int TForm1::ClientHeight() const {
  RECT window;
  GetWindowRect(handle_, &window);
  return window.bottom - window.top;
}

int TForm1::EdgeTop() const {
  MONITORINFO monitor{sizeof monitor, {}, {}, 0};
  GetMonitorInfoW(MonitorFromWindow(handle_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // The whole monitor's top, not the work area's, so a taskbar along the top does not shift it. It
  // need not be 0: a monitor 1080 pixels high placed directly above the primary one has its top at
  // -1080.
  return monitor.rcMonitor.top;
}

void TForm1::SetClientTop(int top) {
  RECT window;
  GetWindowRect(handle_, &window);
  // The left side is passed back unchanged, so only the height on screen changes, and
  // SWP_NOACTIVATE keeps a slide from taking the focus from another program.
  SetWindowPos(handle_, nullptr, window.left, top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Windows puts a window where it is asked; a top that differs was held
// there (a desktop that keeps windows on screen).
bool TForm1::MoveHeld() const {
  return true;
}

void TForm1::SetTimerEnabled(bool enabled) {
  // Setting a timer that is already running replaces it and starts its interval afresh, so
  // repeated calls never produce a second timer.
  if (enabled)
    SetTimer(handle_, kTimer1, static_cast<UINT>(ui::Timers[0].intervalMs), nullptr);
  else
    KillTimer(handle_, kTimer1);
}
