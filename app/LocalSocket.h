#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSocketNotifier;

namespace app {

// The few local (Unix domain) socket operations the one-bar guard needs,
// on the plain system calls: the toolkit's own local sockets would bring
// in its whole networking library for them.
class LocalServer : public QObject {
  Q_OBJECT
public:
  LocalServer();
  ~LocalServer() override;

  // Listens at path; false with ErrorString() when the path is taken or
  // cannot be bound. Nothing is replaced.
  bool Listen(const QString &path);
  QString ErrorString() const { return error_; }

signals:
  // Someone connected; the connection has been closed again, which is the
  // answer. Connections that wait together make one signal.
  void Knocked();

private:
  void Accept();

  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  QString error_;
};

// Connects to the server at path and waits, at most waitMs each, for the
// connection and for the server to close it. True when a server answered.
bool KnockAndWaitForAnswer(const QString &path, int waitMs);

} // namespace app
