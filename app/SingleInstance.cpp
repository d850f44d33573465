#include "app/SingleInstance.h"

#include "app/LocalSocket.h"
#include "app/RuntimeFolder.h"
#include "platform/logging/Categories.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <utility>
#include <xcb/xcb.h>

namespace app {
namespace {

constexpr int kStartLockWaitMs = 5000;
constexpr int kAnswerWaitMs = 2000;

// The longest path a local socket can have, without its terminating zero.
constexpr qsizetype kLongestSocketPath = sizeof(sockaddr_un::sun_path) - 1;

const QString kSocketPrefix = QStringLiteral("yanzhou-search-");

bool IsSocket(const QString &path) {
  struct stat status {};
  return lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

// Something that is not a socket, such as a folder, at path: not ours to
// remove, and no socket can be bound there.
bool SomethingElseAt(const QString &path) {
  struct stat status {};
  return lstat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISSOCK(status.st_mode);
}

// Where the socket `name` goes: in the user's runtime folder, or in the
// fallback when the runtime folder will not do or something else sits at
// the socket's place there. Every start picks the same way, so a later
// start knocks where the first one listens.
RuntimeFolder SocketFolder(const QString &name) {
  const qsizetype longestFolder = kLongestSocketPath - 1 - name.size();
  const RuntimeFolder runtime = UsersRuntimeFolder(longestFolder);
  if (runtime.path.isEmpty())
    return FallbackRuntimeFolder(longestFolder);
  const QString inRuntime = QDir(runtime.path).filePath(name);
  if (!SomethingElseAt(inRuntime))
    return runtime;
  const RuntimeFolder fallback = FallbackRuntimeFolder(longestFolder);
  if (fallback.path.isEmpty())
    return {{}, QStringLiteral("%1 is in the way, and %2").arg(inRuntime, fallback.problem)};
  const QString inFallback = QDir(fallback.path).filePath(name);
  if (inFallback == inRuntime)
    return {{}, QStringLiteral("%1 is in the way").arg(inRuntime)};
  if (SomethingElseAt(inFallback))
    return {{}, QStringLiteral("%1 and %2 are in the way").arg(inRuntime, inFallback)};
  return fallback;
}

bool IsSafeInSocketName(QChar c) {
  return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
         c == QLatin1Char('.') || c == QLatin1Char('-');
}

} // namespace

void SingleInstance::KeepToolkitOutOfUnusableRuntimeFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty() || WhyNotPrivate(runtime).isEmpty())
    return;
  const RuntimeFolder fallback = FallbackRuntimeFolder(kLongestSocketPath - 1 - kLongestSocketName);
  if (fallback.path.isEmpty())
    qunsetenv("XDG_RUNTIME_DIR");
  else
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(fallback.path));
}

QString SingleInstance::DisplayKey(const QString &display) {
  char *host = nullptr;
  int number = 0;
  int screen = 0;
  if (display.isEmpty() ||
      xcb_parse_display(display.toLocal8Bit().constData(), &host, &number, &screen) == 0)
    return QStringLiteral("none");
  QString name = QString::fromLocal8Bit(host);
  std::free(host);
  // No host, or "unix", is this machine's local socket.
  if (name == QLatin1String("unix"))
    name.clear();
  for (QChar &c : name)
    if (!IsSafeInSocketName(c))
      c = QLatin1Char('-');
  return name + QLatin1Char('_') + QString::number(number);
}

QString SingleInstance::SocketName(const QString &display) {
  const QString key = DisplayKey(display);
  if (kSocketPrefix.size() + key.size() <= kLongestSocketName)
    return kSocketPrefix + key;
  const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
  return kSocketPrefix + QString::fromLatin1(hash.toHex().left(24));
}

SingleInstance::SingleInstance(const QString &display) {
  const QString name = SocketName(display);
  const RuntimeFolder folder = SocketFolder(name);
  if (folder.path.isEmpty()) {
    Unguarded(folder.problem);
    return;
  }
  socketPath_ = QDir(folder.path).filePath(name);
  // Two starts at once: the second waits until the first listens.
  startLock_ = std::make_unique<QLockFile>(socketPath_ + QStringLiteral(".lock"));
  if (!startLock_->tryLock(kStartLockWaitMs))
    startLock_.reset();
  comeBackQuiet_.setSingleShot(true);
  comeBackQuiet_.setInterval(kComeBackQuietMs);
  connect(&server_, &LocalServer::Knocked, this, &SingleInstance::Knocked);
  connect(&comeBackQuiet_, &QTimer::timeout, this, [this] {
    if (std::exchange(knockedWhileQuiet_, false))
      ComeBack();
  });
}

void SingleInstance::Knocked() {
  if (comeBackQuiet_.isActive())
    knockedWhileQuiet_ = true;
  else
    ComeBack();
}

void SingleInstance::ComeBack() {
  comeBackQuiet_.start();
  if (comeBack_)
    comeBack_();
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::Unguarded(const QString &why) {
  qCWarning(logging::App).noquote()
      << QStringLiteral("not kept to one bar per display: %1").arg(why);
  socketPath_.clear();
}

bool SingleInstance::AskRunningBarToComeBack() {
  if (socketPath_.isEmpty())
    return false;
  return KnockAndWaitForAnswer(socketPath_, kAnswerWaitMs);
}

bool SingleInstance::Listen(std::function<void()> onLaterStart) {
  comeBack_ = std::move(onLaterStart);
  const auto releaseLock = qScopeGuard([this] { startLock_.reset(); });
  if (socketPath_.isEmpty())
    return true;
  // Bound where it is, never renamed into place over whatever is there (a
  // live bar's socket too). The folder keeps everyone else out already.
  if (server_.Listen(socketPath_))
    return true;
  // A bar that got here first while this start was slow: it stays.
  if (AskRunningBarToComeBack())
    return false;
  if (!IsSocket(socketPath_)) {
    Unguarded(QStringLiteral("%1 is in the way: %2").arg(socketPath_, server_.ErrorString()));
    return true;
  }
  // Nobody answered on it: a bar that ended without closing it.
  QFile::remove(socketPath_);
  if (!server_.Listen(socketPath_))
    Unguarded(QStringLiteral("cannot listen on %1: %2").arg(socketPath_, server_.ErrorString()));
  return true;
}

} // namespace app
