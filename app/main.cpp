#include "DisplayPlatform.h"
#include "Unit1.h"
#include "Unit2.h"
#include "shell/Shell.h"
#include "vcl/Application.h"

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char *kNeedsDesktop = "yanzhou-search: a graphical desktop is needed";

// The toolkit ends the process with abort() when it cannot reach the
// display; say what is missing and leave with status 1 instead.
void ExitCleanlyOnFatalStartupError(QtMsgType type, const QMessageLogContext &, const QString &message) {
  if (type != QtFatalMsg) {
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    return;
  }
  std::fprintf(stderr, "%s: %s\n", kNeedsDesktop, qUtf8Printable(message.section(QLatin1Char('\n'), 0, 0)));
  std::_Exit(1);
}

} // namespace

int main(int argc, char *argv[]) {
  shell::RememberLaunchEnvironment();

  const app::DisplayChoice choice =
      app::ChooseDisplayPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                 std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  if (choice.problem) {
    std::fprintf(stderr, "%s: %s\n", kNeedsDesktop, choice.problem->c_str());
    return 1;
  }
  std::vector<std::string> arguments(argv, argv + argc);
  arguments.insert(arguments.end(), choice.extraArguments.begin(), choice.extraArguments.end());
  std::vector<char *> argumentPointers;
  for (std::string &argument : arguments)
    argumentPointers.push_back(argument.data());
  argumentPointers.push_back(nullptr);
  int argumentCount = static_cast<int>(arguments.size());

  QtMessageHandler previous = qInstallMessageHandler(ExitCleanlyOnFatalStartupError);
  vcl::TApplication application(argumentCount, argumentPointers.data());
  qInstallMessageHandler(previous);

  vcl::Application->Initialize();
  vcl::Application->SetTitle(QStringLiteral("岩舟搜索引擎"));
  vcl::Application->CreateForm(Form1);
  vcl::Application->CreateForm(Form2);
  return vcl::Application->Run();
}
