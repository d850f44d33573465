#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace app {

// One bar per user and display. The first start listens on a local socket in
// the user's runtime folder, named after the display; a later start finds it
// there, asks that bar to come back on screen and leaves. A socket left by a
// bar that crashed answers no one and is replaced.
class SingleInstance : public QObject {
public:
  // display: the X display the bar runs on (DISPLAY).
  explicit SingleInstance(const QString &display);
  ~SingleInstance() override;

  // True when a bar already runs for this user and display; it has been
  // asked to come back.
  bool AskRunningBarToComeBack();

  // From now on a later start runs comeBack here.
  void Listen(std::function<void()> comeBack);

  QString SocketPath() const { return socketPath_; }

  // The socket's name part for a DISPLAY value: host and display number,
  // without the screen ("unix:0.1" and ":0" are the same display).
  static QString DisplayKey(const QString &display);

private:
  QString socketPath_;
  std::unique_ptr<QLockFile> startLock_;
  QLocalServer server_;
  std::function<void()> comeBack_;
};

} // namespace app
