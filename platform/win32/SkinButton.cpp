/*
 * Draws a button from a strip of faces and turns mouse messages into clicks for the parent.
 * CreateSkinButton allocates a ButtonState and hands it over as the creation parameter; ButtonProc
 * keeps it in the window's user data, where the other functions find it. Mouse messages change its
 * two flags and invalidate the window, and the next WM_PAINT picks the face from them.
 */
#include "platform/win32/SkinButton.h"

#include "platform/win32/Application.h"
#include "platform/win32/Text.h"

#include <commctrl.h>

namespace win32 {
namespace {

constexpr wchar_t kClassName[] = L"TSkinButton";
constexpr int kNormalFace = 0;
constexpr int kPressedFace = 1;
constexpr int kHotFace = 4;

// Belongs to its window from WM_NCCREATE to WM_NCDESTROY, which deletes it. The strip is borrowed:
// it must outlive the button, and nothing here deletes it.
struct ButtonState {
  HBITMAP strip;
  bool pressed = false;
  bool hot = false;
};

// Valid only between WM_NCCREATE and WM_NCDESTROY; outside them the user data holds no state to
// refer to.
ButtonState &State(HWND button) {
  return *reinterpret_cast<ButtonState *>(GetWindowLongPtrW(button, GWLP_USERDATA));
}

bool PointerInside(HWND button, LPARAM lParam) {
  RECT client;
  GetClientRect(button, &client);
  // While the button has the capture, the pointer may be left of it or above it. An x of -5
  // arrives as 65531, and the cast to short makes it -5 again.
  const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return PtInRect(&client, point) != FALSE;
}

void SetHot(HWND button, bool hot) {
  ButtonState &state = State(button);
  if (state.hot == hot)
    return;
  state.hot = hot;
  if (hot) {
    // One request brings one WM_MOUSELEAVE, so it is made anew each time the pointer enters.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, button, 0};
    TrackMouseEvent(&track);
  }
  InvalidateRect(button, nullptr, FALSE);
}

void Paint(HWND button) {
  const ButtonState &state = State(button);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(button, &paint);
  RECT client;
  GetClientRect(button, &client);
  // A press dragged off the button shows the normal face, and the pressed one again when the
  // pointer returns. For a button 50 wide, the pointer face is copied from x = 4 * 50 = 200.
  const int face = state.pressed && state.hot ? kPressedFace : state.hot ? kHotFace : kNormalFace;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(source, state.strip);
  BitBlt(dc, 0, 0, client.right, client.bottom, source, face * client.right, 0, SRCCOPY);
  // The strip must be out of the DC before the DC is deleted.
  SelectObject(source, previous);
  DeleteDC(source);
  EndPaint(button, &paint);
}

void Click(HWND button) {
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_NCCREATE:
    SetWindowLongPtrW(
        button, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams));
    break;
  case WM_NCDESTROY:
    delete &State(button);
    SetWindowLongPtrW(button, GWLP_USERDATA, 0);
    break;
  case WM_PAINT:
    Paint(button);
    return 0;
  case WM_ERASEBKGND:
    // Claims the background is erased: Paint covers the whole client area, and erasing first would
    // flicker.
    return 1;
  case WM_SETCURSOR:
    SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return TRUE;
  case WM_MOUSEMOVE:
    SetHot(button, PointerInside(button, lParam));
    return 0;
  case WM_MOUSELEAVE:
    State(button).hot = false;
    InvalidateRect(button, nullptr, FALSE);
    return 0;
  case WM_LBUTTONDOWN:
  // With CS_DBLCLKS the second of two quick presses arrives as a double click. Treating it as a
  // press makes both count.
  case WM_LBUTTONDBLCLK:
    State(button).pressed = true;
    // The capture brings the release here even if it happens outside the button.
    SetCapture(button);
    InvalidateRect(button, nullptr, FALSE);
    return 0;
  case WM_LBUTTONUP: {
    ButtonState &state = State(button);
    // Decided before ReleaseCapture, which sends WM_CAPTURECHANGED at once, and that clears
    // pressed.
    const bool click = state.pressed && PointerInside(button, lParam);
    state.pressed = false;
    ReleaseCapture();
    InvalidateRect(button, nullptr, FALSE);
    // Comes last, with the state no longer needed, since the parent's handler runs inside this
    // call and may destroy the button.
    if (click)
      Click(button);
    return 0;
  }
  case WM_CAPTURECHANGED:
    State(button).pressed = false;
    InvalidateRect(button, nullptr, FALSE);
    return 0;
  default:
    break;
  }
  return DefWindowProcW(button, message, wParam, lParam);
}

void RegisterButtonClass(HINSTANCE instance) {
  RegisterWindowClass(instance, {.name = kClassName, .procedure = ButtonProc, .style = CS_DBLCLKS});
}

// One hint window per top-level window, made when its first button is.
HWND HintWindow(HWND parent) {
  HWND root = GetAncestor(parent, GA_ROOT);
  constexpr wchar_t kProperty[] = L"TSkinButton.hints";
  auto hints = static_cast<HWND>(GetPropW(root, kProperty));
  if (hints == nullptr) {
    hints = CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, root, nullptr,
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(root, GWLP_HINSTANCE)), nullptr);
    // The next button under this root finds the window by the property. The root owns it, so both
    // are destroyed together.
    SetPropW(root, kProperty, hints);
  }
  return hints;
}

void AddHint(HWND button, std::string_view hint) {
  std::wstring text = Widen(hint);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // The tool is named by its window handle, and the hint window subclasses the button to see its
  // mouse messages, so ButtonProc passes none on.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(button);
  tool.uId = reinterpret_cast<UINT_PTR>(button);
  tool.lpszText = text.data();
  SendMessageW(HintWindow(button), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

} // namespace

HWND CreateSkinButton(HWND parent, int id, geometry::Rect place, HBITMAP strip,
                      std::string_view hint) {
  auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
  RegisterButtonClass(instance);
  HWND button = CreateWindowExW(
      0, kClassName, L"", WS_CHILD | WS_VISIBLE, place.left, place.top, place.width, place.height,
      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, new ButtonState{strip});
  if (button != nullptr && !hint.empty())
    AddHint(button, hint);
  return button;
}

} // namespace win32
