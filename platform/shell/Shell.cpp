#include "platform/shell/Shell.h"

#include "platform/logging/Categories.h"
#include "platform/shell/DetachedProcess.h"
#include "platform/text/Codepage936.h"

#include <cerrno>
#include <cstring>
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

bool StartLauncher(const QString &address) {
  static const std::string kLauncher = "xdg-open";
  const int error = StartDetachedProcess(kLauncher, {address.toStdString()}, *LaunchEnvironment());
  if (error == ENOENT)
    Complain(
        QStringLiteral("cannot open %1: xdg-open was not found (install xdg-utils)").arg(address));
  else if (error != 0)
    Complain(QStringLiteral("cannot start xdg-open: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(error))));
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
  if (TestLauncher())
    return TestLauncher()(QStringLiteral("xdg-open"), {address},
                          ToProcessEnvironment(*LaunchEnvironment()));
  return StartLauncher(address);
}

} // namespace shell
