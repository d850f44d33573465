#include "about/Unit2.h"
#include "app/DesktopProcess.h"
#include "app/DisplayPlatform.h"
#include "app/SingleInstance.h"
#include "app/Unit1.h"
#include "platform/shell/Shell.h"
#include "platform/vcl/Application.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

constexpr const char *kNeedsDesktop = "yanzhou-search: a graphical desktop is needed";
constexpr const char *kCannotStart = "yanzhou-search: cannot start";

// What the toolkit logs while it connects to the display. Held back until
// the connection is made, so that a failure is told in one line.
struct HeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};
std::vector<HeldMessage> heldMessages;

// The toolkit ends the process with abort() when it cannot reach the
// display; say what is missing and leave with status 1 instead.
void HoldStartupMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (type != QtFatalMsg) {
    heldMessages.push_back(
        {type, context.file, context.function, context.category, context.line, message});
    return;
  }
  // The first thing the toolkit complained of is the cause; its fatal
  // message only says that no platform could be started.
  const QString &cause = heldMessages.empty() ? message : heldMessages.front().text;
  std::fprintf(stderr, "%s: %s\n", kNeedsDesktop,
               qUtf8Printable(cause.section(QLatin1Char('\n'), 0, 0).trimmed()));
  std::_Exit(1);
}

const char *OrNull(const QByteArray &text) {
  return text.isNull() ? nullptr : text.constData();
}

void ReleaseStartupMessages(QtMessageHandler handler) {
  for (const HeldMessage &held : heldMessages) {
    const QMessageLogContext context(OrNull(held.file), held.line, OrNull(held.function),
                                     OrNull(held.category));
    handler(held.type, context, held.text);
  }
  heldMessages.clear();
}

int Start(int argc, char *argv[]) {
  // Lines in a desktop's log name the program, then the category that
  // QT_LOGGING_RULES filters by; QT_MESSAGE_PATTERN still overrides this.
  qSetMessagePattern(
      QStringLiteral("yanzhou-search: %{if-category}%{category}: %{endif}%{message}"));
  shell::RememberLaunchEnvironment();
  app::SettleIntoDesktop();
  app::RaiseOpenFilesLimit();
  if (const auto tooFew = app::TooFewOpenFiles()) {
    std::fprintf(stderr, "%s: %s\n", kCannotStart, tooFew->c_str());
    return 1;
  }

  const app::DisplayChoice choice =
      app::ChooseDisplayPlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                 std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"));
  if (choice.problem) {
    std::fprintf(stderr, "%s: %s\n", kNeedsDesktop, choice.problem->c_str());
    return 1;
  }
  if (choice.note)
    std::fprintf(stderr, "yanzhou-search: %s\n", choice.note->c_str());
  std::vector<std::string> arguments(argv, argv + argc);
  arguments.insert(arguments.end(), choice.extraArguments.begin(), choice.extraArguments.end());
  std::vector<char *> argumentPointers;
  argumentPointers.reserve(arguments.size() + 1);
  for (std::string &argument : arguments)
    argumentPointers.push_back(argument.data());
  argumentPointers.push_back(nullptr);
  int argumentCount = static_cast<int>(arguments.size());

  app::SingleInstance::KeepToolkitOutOfUnusableRuntimeFolder();
  const QtMessageHandler previous = qInstallMessageHandler(HoldStartupMessage);
  vcl::TApplication application(argumentCount, argumentPointers.data());
  qInstallMessageHandler(previous);
  ReleaseStartupMessages(previous);

  app::SingleInstance instance(qEnvironmentVariable("DISPLAY"));
  if (instance.AskRunningBarToComeBack())
    return 0;

  vcl::Application->Initialize();
  vcl::Application->SetTitle(QStringLiteral("岩舟搜索引擎"));
  vcl::Application->CreateForm(Form1);
  vcl::Application->CreateForm(Form2);
  // A bar that started while this start was slow stays, and this one leaves.
  if (!instance.Listen([] { Form1->BringBack(); }))
    return 0;
  return vcl::Application->Run();
}

} // namespace

int main(int argc, char *argv[]) {
  app::OpenClosedStandardStreams();
  // What fails before the message loop runs (no handler reports it yet) is
  // told in one line.
  try {
    return Start(argc, argv);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s: %s\n", kCannotStart, error.what());
    return 1;
  }
}
