#include "platform/shell/ChildReaper.h"

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <map>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace shell {
namespace {

constexpr int kSweepIntervalMs = 500;

int watchedChildren = 0;

// The child's wait status once it has ended and been reaped here; nothing
// while it runs. A child that is no longer ours to wait for (reaped by
// someone else) counts as ended without a status.
struct Reaped {
  bool ended = false;
  int status = 0;
};
Reaped TryReap(pid_t child) {
  int status = 0;
  pid_t result = 0;
  do {
    result = waitpid(child, &status, WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result == 0)
    return {};
  if (result < 0)
    return {true, -1};
  return {true, status};
}

// Called once the event being handled is done, so that a report the
// observer shows (a modal box, with its own event loop) never runs inside
// the reaper's bookkeeping.
void TellLater(const ExitObserver &onExit, int status) {
  if (onExit && status >= 0)
    QMetaObject::invokeMethod(
        QAbstractEventDispatcher::instance(), [onExit, status] { onExit(status); },
        Qt::QueuedConnection);
}

void WaitInAThread(pid_t child) {
  std::thread([child] {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// A descriptor that turns readable when the child ends (Linux 5.3), or -1.
// Called directly: glibc 2.36's <sys/pidfd.h> cannot be included from C++.
int ProcessDescriptor(pid_t child) {
  return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
}

void WatchDescriptor(pid_t child, int pidfd, ExitObserver onExit) {
  ++watchedChildren;
  auto *notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                   [notifier, child, pidfd, onExit = std::move(onExit)] {
                     const Reaped reaped = TryReap(child);
                     if (!reaped.ended)
                       return;
                     notifier->setEnabled(false);
                     notifier->deleteLater();
                     close(pidfd);
                     --watchedChildren;
                     TellLater(onExit, reaped.status);
                   });
}

// The children no descriptor watches, asked in turn whether they have
// ended. Its timer runs only while there are any.
class Sweep {
public:
  Sweep() {
    timer_.setInterval(kSweepIntervalMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { SweepOnce(); });
  }

  void Add(pid_t child, ExitObserver onExit) {
    children_.emplace(child, std::move(onExit));
    if (!timer_.isActive())
      timer_.start();
  }

private:
  void SweepOnce() {
    for (auto it = children_.begin(); it != children_.end();) {
      const Reaped reaped = TryReap(it->first);
      if (!reaped.ended) {
        ++it;
        continue;
      }
      TellLater(it->second, reaped.status);
      it = children_.erase(it);
    }
    if (children_.empty())
      timer_.stop();
  }

  std::map<pid_t, ExitObserver> children_;
  QTimer timer_;
};

Sweep &TheSweep() {
  // Made on the thread that starts children, and kept for the whole run.
  static auto *sweep = new Sweep;
  return *sweep;
}

} // namespace

int WatchedChildren() {
  return watchedChildren;
}

void ReapWhenEnded(pid_t child, ExitObserver onExit) {
  if (QAbstractEventDispatcher::instance(QThread::currentThread()) == nullptr) {
    WaitInAThread(child);
    return;
  }
  const int pidfd = watchedChildren < kMaxWatchedChildren ? ProcessDescriptor(child) : -1;
  if (pidfd >= 0)
    WatchDescriptor(child, pidfd, std::move(onExit));
  else
    TheSweep().Add(child, std::move(onExit));
}

} // namespace shell
