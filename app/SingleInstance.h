#pragma once

#include "app/LocalSocket.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace app {

// One bar per user and display. The first start listens on a local socket in
// a folder only this user can reach (the user's runtime folder, or the
// fallback when that will not do or holds something other than a socket at
// the socket's place), named after the display; a later start finds it
// there, asks that bar to come back on screen and leaves. A socket left by
// a bar that crashed answers no one and is replaced; one that a live bar
// answers on never is.
//
// Knocks are answered at once, but the bar comes back at most once every
// kComeBackQuietMs: knocks in between make one more come-back when the
// time is up, so that a burst of them costs the window manager no more than
// a start or two.
//
// When neither folder will do, the start says so on stderr and goes on
// unguarded: one bar still starts.
class SingleInstance : public QObject {
public:
  // The toolkit makes the folder XDG_RUNTIME_DIR names when it is missing,
  // in the working folder when the name is relative. When the variable
  // names no private folder of this user's, this process's copy of it names
  // the fallback instead (unset when there is none); programs the bar starts
  // still get the user's value. Call before the application object is made.
  static void KeepToolkitOutOfUnusableRuntimeFolder();

  // display: the X display the bar runs on (DISPLAY).
  explicit SingleInstance(const QString &display);
  ~SingleInstance() override;

  // True when a bar already runs for this user and display; it has been
  // asked to come back.
  bool AskRunningBarToComeBack();

  // From now on a later start runs comeBack here. False when a bar that
  // started meanwhile (while this start was slow to get here) answers on
  // the socket: it has been asked to come back, and this start should
  // leave.
  bool Listen(std::function<void()> comeBack);

  // Empty when unguarded.
  QString SocketPath() const { return socketPath_; }

  // The display as the X library reads a DISPLAY value: its host and display
  // number, without protocol or screen (":0.1", "unix:0" and "unix/:00" are
  // the same display), with no path separator.
  static QString DisplayKey(const QString &display);

  // The socket's file name for a DISPLAY value; a long one is hashed, so
  // that the name is at most kLongestSocketName bytes.
  static QString SocketName(const QString &display);
  static constexpr qsizetype kLongestSocketName = 40;
  static constexpr int kComeBackQuietMs = 500;

private:
  void Unguarded(const QString &why);
  void Knocked();
  void ComeBack();

  QString socketPath_;
  std::unique_ptr<QLockFile> startLock_;
  LocalServer server_;
  std::function<void()> comeBack_;
  QTimer comeBackQuiet_;
  bool knockedWhileQuiet_ = false;
};

} // namespace app
