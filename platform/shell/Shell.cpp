#include "platform/shell/Shell.h"

#include "platform/logging/Categories.h"
#include "platform/shell/DetachedProcess.h"
#include "platform/shell/LauncherFailure.h"
#include "platform/text/Codepage936.h"
#include "platform/vcl/Dialogs.h"

#include <QAbstractEventDispatcher>

#include <exception>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace shell {
namespace {

using Environment = std::vector<std::string>;

std::optional<Environment> &LaunchEnvironment() {
  static std::optional<Environment> environment;
  return environment;
}

QProcessEnvironment ToProcessEnvironment(const Environment &environment) {
  QProcessEnvironment converted;
  for (const std::string &entry : environment) {
    const auto equals = entry.find('=');
    if (equals != std::string::npos)
      converted.insert(QString::fromLocal8Bit(entry.data(), static_cast<qsizetype>(equals)),
                       QString::fromLocal8Bit(entry.substr(equals + 1)));
  }
  return converted;
}

Launcher &TestLauncher() {
  static Launcher launcher;
  return launcher;
}

void Complain(const QString &what) {
  qCWarning(logging::Shell).noquote() << what;
}

// The failure box: one at a time. A failure told while one is open, or
// already waiting in the event queue when it closes (other searches'
// launchers that ended meanwhile), leaves only its line on stderr: the box
// counts as open until the queue has come round once more.
void TellUser(const QString &address, const QString &reason) {
  static bool boxOpen = false;
  if (boxOpen)
    return;
  boxOpen = true;
  vcl::ShowException(OpenFailureMessage(address, reason));
  if (QAbstractEventDispatcher *queue = QAbstractEventDispatcher::instance())
    QMetaObject::invokeMethod(
        queue, [] { boxOpen = false; }, Qt::QueuedConnection);
  else
    boxOpen = false;
}

void Fail(const LauncherFailure &failure, const QString &address, bool tellUser) {
  Complain(failure.logLine);
  if (tellUser)
    TellUser(address, failure.reason);
}

bool StartLauncher(const QString &address, bool tellUser) {
  static const std::string kLauncher = "xdg-open";
  const int error =
      StartDetachedProcess(kLauncher, {address.toStdString()}, *LaunchEnvironment(),
                           [address, tellUser](int waitStatus) {
                             if (const auto failure = ExitFailure(address, waitStatus))
                               Fail(*failure, address, tellUser);
                           });
  if (error != 0)
    Fail(StartFailure(address, error), address, tellUser);
  return error == 0;
}

} // namespace

void RememberLaunchEnvironment() {
  Environment environment;
  for (char **entry = environ; *entry != nullptr; ++entry)
    environment.emplace_back(*entry);
  LaunchEnvironment() = std::move(environment);
}

OverrideLauncher::OverrideLauncher(Launcher launcher)
    : ScopedHook(TestLauncher(), std::move(launcher)) {}

bool ShellExecuteA(WId owner, const char * /*operation*/, const char *file,
                   const char * /*parameters*/, const char * /*directory*/, int /*showCommand*/) {
  if (file == nullptr || *file == '\0')
    return false;
  QString address;
  try {
    address = text::FromCp936(file);
  } catch (const std::exception &error) {
    Complain(QStringLiteral("cannot open an address: %1").arg(QString::fromUtf8(error.what())));
    return false;
  }
  if (!LaunchEnvironment())
    RememberLaunchEnvironment();
  if (TestLauncher())
    return TestLauncher()(QStringLiteral("xdg-open"), {address},
                          ToProcessEnvironment(*LaunchEnvironment()));
  return StartLauncher(address, owner != 0);
}

} // namespace shell
