// The Windows program's start: the application object with its title, one
// bar per user and session, the main window, the hidden about window, and
// the message loop.
#include "about/win32/Unit2.h"
#include "app/win32/Unit1.h"
#include "platform/base/Handlers.h"
#include "platform/win32/Application.h"

#include <commctrl.h>
#include <windows.h>

#include <memory>

namespace {

// 岩舟搜索引擎
constexpr char kTitle[] = "\xD1\xD2\xD6\xDB\xCB\xD1\xCB\xF7\xD2\xFD\xC7\xE6";

// A bar already runs in this session: ask it to come back, and end.
bool HandedToRunningBar(HANDLE &guard) {
  guard = CreateMutexW(nullptr, FALSE, L"Local\\yanzhou-search");
  if (guard == nullptr || GetLastError() != ERROR_ALREADY_EXISTS)
    return false;
  if (HWND running = FindWindowW(L"TForm1", nullptr))
    PostMessageW(running, TForm1::BringBackMessage(), 0, 0);
  return true;
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  HANDLE guard = nullptr;
  if (HandedToRunningBar(guard))
    return 0;
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  win32::Application application(instance);
  const vcl::ApplicationExceptionReport report(
      [&application](const std::string &text) { application.ShowException(text); });
  application.SetTitle(kTitle);
  auto form1 = std::make_unique<TForm1>();
  Form1 = form1.get();
  application.SetMainForm(Form1->Handle());
  auto form2 = std::make_unique<TForm2>();
  Form2 = form2.get();
  const int status = application.Run();
  Form2 = nullptr;
  Form1 = nullptr;
  CloseHandle(guard);
  return status;
}
