#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QStandardPaths>

namespace app {
namespace {

constexpr int kStartLockWaitMs = 5000;
constexpr int kAnswerWaitMs = 2000;

} // namespace

QString SingleInstance::DisplayKey(const QString &display) {
  const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
  if (colon < 0)
    return QStringLiteral("none");
  QString host = display.left(colon);
  if (host == QLatin1String("unix"))
    host.clear();
  const QString number = display.mid(colon + 1).section(QLatin1Char('.'), 0, 0);
  QString key = host + QLatin1Char('_') + number;
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
  key.replace(unsafe, QStringLiteral("-"));
  return key;
}

SingleInstance::SingleInstance(const QString &display) {
  // The runtime folder is the user's own (mode 0700); Qt makes one in the
  // temporary folder when the session has none.
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  socketPath_ = QDir(folder).filePath(QStringLiteral("yanzhou-search-") + DisplayKey(display));
  // Two starts at once: the second waits until the first listens.
  startLock_ = std::make_unique<QLockFile>(socketPath_ + QStringLiteral(".lock"));
  if (!startLock_->tryLock(kStartLockWaitMs))
    startLock_.reset();
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket *later = server_.nextPendingConnection()) {
      later->disconnectFromServer();
      later->deleteLater();
      if (comeBack_)
        comeBack_();
    }
  });
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::AskRunningBarToComeBack() {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(kAnswerWaitMs))
    return false;
  // The running bar answers by closing the connection.
  if (socket.state() == QLocalSocket::ConnectedState)
    socket.waitForDisconnected(kAnswerWaitMs);
  return true;
}

void SingleInstance::Listen(std::function<void()> onLaterStart) {
  comeBack_ = std::move(onLaterStart);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(socketPath_)) {
    // Nobody answered on it: a bar that ended without closing it.
    QLocalServer::removeServer(socketPath_);
    server_.listen(socketPath_);
  }
  startLock_.reset();
}

} // namespace app
