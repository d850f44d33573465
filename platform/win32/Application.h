#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The application object of the Win32 program: its title, its own zero-size
// window that carries the taskbar button, its icon, minimise and restore,
// the message loop, and the two message boxes of the class library (the
// simple one and the stop-icon report of a handler's exception).
namespace win32 {

class Application {
public:
  explicit Application(HINSTANCE instance);
  Application(const Application &) = delete;
  Application &operator=(const Application &) = delete;
  ~Application();

  HINSTANCE Instance() const { return instance_; }
  HWND Handle() const { return handle_; }
  HICON Icon() const { return icon_; }

  // Code page 936; shown on the taskbar button and as message box captions.
  void SetTitle(std::string_view title);
  const std::string &Title() const { return title_; }

  // The main window: closing it ends Run.
  void SetMainForm(HWND form) { mainForm_ = form; }
  HWND MainForm() const { return mainForm_; }

  // Hides the program's visible windows with the taskbar button minimised,
  // and brings them back.
  void Minimize();
  void Restore();

  // Shows the taskbar button, then the main window, and runs the message
  // loop until the main window is gone; returns the exit code.
  int Run();

  // No icon, one OK button, the title as caption, centred on the screen.
  void ShowMessage(std::string_view text) const;
  // The stop-icon report of a handler's exception; its text is UTF-8, as
  // the platform's exceptions carry it.
  void ShowException(std::string_view text) const;

private:
  static BOOL CALLBACK NoteShownForm(HWND window, LPARAM context);

  HINSTANCE instance_;
  HWND handle_ = nullptr;
  HICON icon_ = nullptr;
  HWND mainForm_ = nullptr;
  std::string title_;
  HWND hiddenForms_[8] = {};
};

extern Application *App;

// What a window class of the program sets; the rest of it is zero.
struct WindowClass {
  const wchar_t *name = nullptr;
  WNDPROC procedure = nullptr;
  UINT style = 0;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
};

// Registers the class in the module, unless a class of that name is there
// already (a second form or button of the same class).
void RegisterWindowClass(HINSTANCE instance, const WindowClass &windowClass);

// Runs a window procedure's handling inside vcl::RunHandler: an exception
// never unwinds through the system's code, it is reported and the program
// goes on.
LRESULT Guarded(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                LRESULT (*handle)(HWND, UINT, WPARAM, LPARAM));

// The window procedure of a form class: the form is the creation parameter,
// kept in the window's user data; once it has its handle, its OnMessage
// answers every message, inside Guarded.
template <typename Form>
LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(
        window, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams));
  return Guarded(window, message, wParam, lParam,
                 [](HWND to, UINT what, WPARAM wide, LPARAM wider) -> LRESULT {
                   auto *form = reinterpret_cast<Form *>(GetWindowLongPtrW(to, GWLP_USERDATA));
                   if (form == nullptr || form->Handle() == nullptr)
                     return DefWindowProcW(to, what, wide, wider);
                   return form->OnMessage(what, wide, wider);
                 });
}

} // namespace win32
