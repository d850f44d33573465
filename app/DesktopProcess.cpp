/*
 * Puts right what this process inherited: descriptors 0 to 2, the SIGPIPE action, the session bus
 * variable and the soft limit of open files. The functions keep nothing between them, since the
 * kernel and the environment hold the state. RaiseOpenFilesLimit reports nothing, so call
 * TooFewOpenFiles after it to learn what limit really holds.
 */
#include "app/DesktopProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace app {
namespace {

void NothingOnBrokenPipe(int /*signal*/) {}

} // namespace

void OpenClosedStandardStreams() {
  for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
    if (fcntl(stream, F_GETFD) != -1 || errno != EBADF)
      continue;
    // The lowest free number is this one, since those below are open.
    const int opened = open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != stream) {
      dup2(opened, stream);
      close(opened);
    }
  }
}

void SettleIntoDesktop() {
  struct sigaction action {};
  action.sa_handler = NothingOnBrokenPipe;
  sigemptyset(&action.sa_mask);
  // A caught signal can interrupt a blocking system call; with this flag, restartable calls go on
  // instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);

  const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || *bus == '\0')
    setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
}

void RaiseOpenFilesLimit(long least) {
  rlimit limit{};
  const auto wanted = static_cast<rlim_t>(least);
  // All or nothing: with a soft limit of 32, a hard one of 48 and 64 wanted, the soft limit stays
  // 32.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= wanted || (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted))
    return;
  limit.rlim_cur = wanted;
  setrlimit(RLIMIT_NOFILE, &limit);
}

std::optional<std::string> TooFewOpenFiles(long least) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= static_cast<rlim_t>(least))
    return std::nullopt;
  return "only " + std::to_string(limit.rlim_cur) +
         " files may be open at once (ulimit -n); the bar needs at least " + std::to_string(least);
}

} // namespace app
