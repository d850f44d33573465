#include "Shell.h"

#include "text/Codepage936.h"

#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <exception>
#include <optional>
#include <utility>

namespace shell {
namespace {

std::optional<QProcessEnvironment> &LaunchEnvironment() {
  static std::optional<QProcessEnvironment> environment;
  return environment;
}

Launcher &TestLauncher() {
  static Launcher launcher;
  return launcher;
}

void Complain(const QString &what) {
  std::fprintf(stderr, "yanzhou-search: %s\n", qUtf8Printable(what));
}

bool StartDetached(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &environment) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setProcessEnvironment(environment);
  process.setStandardInputFile(QProcess::nullDevice());
  if (process.startDetached())
    return true;
  Complain(QStringLiteral("cannot start %1: %2").arg(program, process.errorString()));
  return false;
}

} // namespace

void RememberLaunchEnvironment() { LaunchEnvironment() = QProcessEnvironment::systemEnvironment(); }

OverrideLauncher::OverrideLauncher(Launcher launcher)
    : ScopedHook(TestLauncher(), std::move(launcher)) {}

bool ShellExecuteA(WId /*owner*/, const char * /*operation*/, const char *file,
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
  const QStringList arguments{address};
  if (TestLauncher())
    return TestLauncher()(QStringLiteral("xdg-open"), arguments, *LaunchEnvironment());

  const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (launcher.isEmpty()) {
    Complain(QStringLiteral("cannot open %1: xdg-open was not found (install xdg-utils)").arg(address));
    return false;
  }
  return StartDetached(launcher, arguments, *LaunchEnvironment());
}

} // namespace shell
