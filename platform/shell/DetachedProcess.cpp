#include "platform/shell/DetachedProcess.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace shell {
namespace {

// posix_spawn's attributes and file actions, released with the scope.
class SpawnSettings {
public:
  SpawnSettings() {
    posix_spawnattr_init(&attributes_);
    posix_spawn_file_actions_init(&actions_);
  }
  SpawnSettings(const SpawnSettings &) = delete;
  SpawnSettings &operator=(const SpawnSettings &) = delete;
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }

  // A session of its own, stdin from /dev/null, descriptors above stderr
  // closed, and the signal state of a freshly started program (an ignored
  // SIGPIPE of ours would otherwise pass through exec).
  int Detach() {
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    if (const int error = posix_spawnattr_setflags(
            &attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK))
      return error;
    if (const int error = posix_spawnattr_setsigdefault(&attributes_, &all))
      return error;
    if (const int error = posix_spawnattr_setsigmask(&attributes_, &none))
      return error;
    if (const int error =
            posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0))
      return error;
    return posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
  }

  const posix_spawnattr_t *Attributes() const { return &attributes_; }
  const posix_spawn_file_actions_t *Actions() const { return &actions_; }

private:
  posix_spawnattr_t attributes_{};
  posix_spawn_file_actions_t actions_{};
};

// NULL-terminated pointers into strings that outlive the call.
std::vector<char *> PointersTo(const std::vector<std::string> &strings, const std::string *first) {
  std::vector<char *> pointers;
  pointers.reserve(strings.size() + 2);
  if (first != nullptr)
    pointers.push_back(const_cast<char *>(first->c_str())); // exec does not write them
  for (const std::string &text : strings)
    pointers.push_back(const_cast<char *>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

void WaitInAThread(pid_t child) {
  std::thread([child] {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// Reaps the child when its process descriptor turns readable, which it does
// once the child has ended.
void ReapFromEventLoop(pid_t child, int pidfd) {
  auto *notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, child, pidfd] {
    if (waitpid(child, nullptr, WNOHANG) == 0)
      return;
    notifier->setEnabled(false);
    notifier->deleteLater();
    close(pidfd);
  });
}

// A descriptor that turns readable when the child ends (Linux 5.3), or -1.
// Called directly: glibc 2.36's <sys/pidfd.h> cannot be included from C++.
int ProcessDescriptor(pid_t child) {
  return static_cast<int>(syscall(SYS_pidfd_open, child, 0));
}

void Reap(pid_t child) {
  const int pidfd = QAbstractEventDispatcher::instance(QThread::currentThread()) != nullptr
                        ? ProcessDescriptor(child)
                        : -1;
  if (pidfd >= 0)
    ReapFromEventLoop(child, pidfd);
  else
    WaitInAThread(child);
}

} // namespace

int StartDetachedProcess(const std::string &program, const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment) {
  SpawnSettings settings;
  if (const int error = settings.Detach())
    return error;
  const std::vector<char *> argv = PointersTo(arguments, &program);
  const std::vector<char *> envp = PointersTo(environment, nullptr);
  pid_t child = 0;
  if (const int error = posix_spawnp(&child, program.c_str(), settings.Actions(),
                                     settings.Attributes(), argv.data(), envp.data()))
    return error;
  Reap(child);
  return 0;
}

} // namespace shell
