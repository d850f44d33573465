#include "platform/shell/DetachedProcess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <utility>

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

  // A session of its own, descriptors above stderr closed, stdin from
  // /dev/null, and the signal state of a freshly started program (an
  // ignored SIGPIPE of ours would otherwise pass through exec). Closing
  // comes first, so that /dev/null opens even when this process has used
  // up its descriptors.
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
    if (const int error = posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1))
      return error;
    return posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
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

} // namespace

int StartDetachedProcess(const std::string &program, const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment, ExitObserver onExit) {
  SpawnSettings settings;
  if (const int error = settings.Detach())
    return error;
  const std::vector<char *> argv = PointersTo(arguments, &program);
  const std::vector<char *> envp = PointersTo(environment, nullptr);
  pid_t child = 0;
  if (const int error = posix_spawnp(&child, program.c_str(), settings.Actions(),
                                     settings.Attributes(), argv.data(), envp.data()))
    return error;
  ReapWhenEnded(child, std::move(onExit));
  return 0;
}

} // namespace shell
