/*
 * Sets up the zero-size window behind the taskbar button, pumps the thread's messages, and lends
 * other window code its class registration and exception guard. The constructor publishes App once
 * the window exists, and SetMainForm has to come before Run, which shows that form. Minimize and
 * Restore share hiddenForms_: the first fills it with the forms it hides, the second empties it as
 * it shows them again.
 */
#include "platform/win32/Application.h"

#include "platform/base/Handlers.h"
#include "platform/win32/Text.h"

#include <algorithm>
#include <iterator>

namespace win32 {

Application *App = nullptr;

namespace {

constexpr wchar_t kClassName[] = L"TApplication";
// The program's main icon in the resources (app/win32/Program.rc).
constexpr int kMainIconId = 1;

LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// The caller widens the text, since its encoding differs between the two boxes; the title is code
// page 936 for both.
void ShowBox(const std::wstring &text, const std::string &title, UINT style) {
  // Task-modal: the program's windows wait for the box, whose owner is the
  // screen, so it opens in the middle of the screen. Timers still tick.
  MessageBoxW(nullptr, text.c_str(), Widen(title).c_str(), style | MB_TASKMODAL);
}

} // namespace

Application::Application(HINSTANCE instance) : instance_(instance) {
  icon_ = static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kMainIconId), IMAGE_ICON, 64, 64, LR_DEFAULTCOLOR));
  // The icon is loaded first because the class record carries its handle.
  RegisterWindowClass(instance, {.name = kClassName, .procedure = ApplicationProc, .icon = icon_});
  // Zero-size, so nothing of it shows but its taskbar button.
  handle_ = CreateWindowExW(0, kClassName, L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                            GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0,
                            0, nullptr, nullptr, instance, nullptr);
  App = this;
}

Application::~Application() {
  App = nullptr;
  // The window goes before the icon that its class still refers to.
  if (handle_ != nullptr)
    DestroyWindow(handle_);
  if (icon_ != nullptr)
    DestroyIcon(icon_);
}

void Application::SetTitle(std::string_view title) {
  title_ = title;
  SetWindowTextW(handle_, Widen(title).c_str());
}

// Takes a window only if it is visible and owned by the application's window, and puts it in the
// first empty slot. It returns TRUE even when it takes nothing, as FALSE would end the enumeration
// early.
BOOL CALLBACK Application::NoteShownForm(HWND window, LPARAM context) {
  auto &self = *reinterpret_cast<Application *>(context);
  if (IsWindowVisible(window) && GetWindow(window, GW_OWNER) == self.handle_) {
    auto *slot = std::find(std::begin(self.hiddenForms_), std::end(self.hiddenForms_), nullptr);
    if (slot != std::end(self.hiddenForms_))
      *slot = window;
  }
  return TRUE;
}

void Application::Minimize() {
  std::fill(std::begin(hiddenForms_), std::end(hiddenForms_), nullptr);
  EnumThreadWindows(GetCurrentThreadId(), NoteShownForm, reinterpret_cast<LPARAM>(this));
  for (HWND form : hiddenForms_)
    if (form != nullptr)
      ShowWindow(form, SW_HIDE);
  ShowWindow(handle_, SW_MINIMIZE);
}

void Application::Restore() {
  ShowWindow(handle_, SW_RESTORE);
  for (HWND &form : hiddenForms_)
    if (form != nullptr && IsWindow(form)) {
      // Shown without being activated, so the forms do not take the focus from one another. The
      // slot is then emptied, so a second Restore leaves the form alone; IsWindow passes over one
      // destroyed while hidden.
      ShowWindow(form, SW_SHOWNA);
      form = nullptr;
    }
}

int Application::Run() {
  ShowWindow(handle_, SW_SHOW);
  ShowWindow(mainForm_, SW_SHOW);
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error, and both end the loop.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    HWND dialog = GetAncestor(message.hwnd, GA_ROOT);
    // Handles Tab, Enter, Esc and the arrow keys for the top-level window. A message it has taken
    // must not be dispatched a second time. Thread messages have no window, so they go straight
    // on.
    if (dialog != nullptr && IsDialogMessageW(dialog, &message))
      continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

void Application::ShowMessage(std::string_view text) const {
  ShowBox(Widen(text), title_, MB_OK);
}

void Application::ShowException(std::string_view text) const {
  ShowBox(WidenUtf8(text), title_, MB_OK | MB_ICONSTOP);
}

void RegisterWindowClass(HINSTANCE instance, const WindowClass &windowClass) {
  WNDCLASSW existing;
  if (GetClassInfoW(instance, windowClass.name, &existing))
    return;
  WNDCLASSW registered{};
  registered.style = windowClass.style;
  registered.lpfnWndProc = windowClass.procedure;
  registered.hInstance = instance;
  registered.hIcon = windowClass.icon;
  registered.hCursor = windowClass.cursor;
  registered.hbrBackground = windowClass.background;
  registered.lpszClassName = windowClass.name;
  RegisterClassW(&registered);
}

LRESULT Guarded(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                LRESULT (*handle)(HWND, UINT, WPARAM, LPARAM)) {
  LRESULT result = 0;
  bool handled = false;
  vcl::RunHandler([&] {
    result = handle(window, message, wParam, lParam);
    // Reached only if handle returns; after an exception the flag stays false and the system gets
    // 0.
    handled = true;
  });
  return handled ? result : 0;
}

} // namespace win32
