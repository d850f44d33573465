#include "app/DesktopProcess.h"

#include <csignal>
#include <cstdlib>

namespace app {
namespace {

void NothingOnBrokenPipe(int /*signal*/) {}

} // namespace

void SettleIntoDesktop() {
  struct sigaction action {};
  action.sa_handler = NothingOnBrokenPipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);

  const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr || *bus == '\0')
    setenv("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus, 1);
}

} // namespace app
