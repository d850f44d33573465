/*
 * Finds a private folder for sockets, first the one XDG_RUNTIME_DIR names, then one named after
 * the user's id. Both must pass WhyNotPrivate, where an empty answer means the folder will do.
 * When PrivateRuntimeFolder falls back, the first folder's problem is dropped, so a failure tells
 * only what was wrong with the fallback.
 */
#include "app/RuntimeFolder.h"

#include "platform/text/LocaleText.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace app {
namespace {

bool FitsIn(const QString &path, qsizetype longestPath) {
  // Measured in encoded bytes, as the system calls see the path: in UTF-8 "/tmp/é" is 6 characters
  // but 7 bytes.
  return QFile::encodeName(path).size() <= longestPath;
}

QString FallbackFolder(qsizetype longestPath) {
  const QString name = QStringLiteral("/yanzhou-search-%1").arg(getuid());
  const QString inTemporary = QDir::cleanPath(QDir::tempPath()) + name;
  return FitsIn(inTemporary, longestPath) ? inTemporary : QStringLiteral("/tmp") + name;
}

} // namespace

QString WhyNotPrivate(const QString &path) {
  if (path.isEmpty())
    return QStringLiteral("no folder is named");
  if (!QDir::isAbsolutePath(path))
    return QStringLiteral("%1 is not an absolute path").arg(path);
  struct stat status {};
  // lstat describes a symbolic link itself, not its target, so a link fails the folder check below
  // even when it leads to a private folder.
  if (lstat(QFile::encodeName(path).constData(), &status) != 0)
    return QStringLiteral("%1: %2").arg(path, text::ErrorReason(errno));
  if (!S_ISDIR(status.st_mode))
    return QStringLiteral("%1 is not a folder").arg(path);
  if (status.st_uid != getuid())
    return QStringLiteral("%1 belongs to another user (uid %2)")
        .arg(path, QString::number(status.st_uid));
  // The mask takes in the setuid, setgid and sticky bits, so 02700 is refused as well. The number
  // is shown in octal, padded to four digits: 0755, not 755.
  if ((status.st_mode & 07777) != S_IRWXU)
    return QStringLiteral("%1 has mode %2, not 0700")
        .arg(path, QString::number(status.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')));
  return {};
}

RuntimeFolder UsersRuntimeFolder(qsizetype longestPath) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty())
    return {{}, QStringLiteral("XDG_RUNTIME_DIR is not set")};
  if (!FitsIn(runtime, longestPath))
    return {{}, QStringLiteral("%1 is too long for a socket's path").arg(runtime)};
  if (QString problem = WhyNotPrivate(runtime); !problem.isEmpty())
    return {{}, problem};
  return {runtime, {}};
}

RuntimeFolder FallbackRuntimeFolder(qsizetype longestPath) {
  const QString fallback = FallbackFolder(longestPath);
  const QByteArray fallbackName = QFile::encodeName(fallback);
  // Making the folder without looking first leaves no gap in which another process could make it.
  // Only a folder made just now gets the chmod: under a umask of 0277 mkdir leaves 0500, which
  // would fail the check below. One that already exists keeps its mode and is judged as it stands.
  if (mkdir(fallbackName.constData(), S_IRWXU) == 0)
    chmod(fallbackName.constData(), S_IRWXU); // whatever the umask took away
  else if (errno != EEXIST)
    return {{}, QStringLiteral("cannot make %1: %2").arg(fallback, text::ErrorReason(errno))};
  if (QString problem = WhyNotPrivate(fallback); !problem.isEmpty())
    return {{}, problem};
  return {fallback, {}};
}

RuntimeFolder PrivateRuntimeFolder(qsizetype longestPath) {
  RuntimeFolder runtime = UsersRuntimeFolder(longestPath);
  return runtime.path.isEmpty() ? FallbackRuntimeFolder(longestPath) : runtime;
}

} // namespace app
