#pragma once

#include <optional>
#include <string>

namespace app {

// Standard input, output or error that the program was started without
// (`exec 2>&-` in a launcher's script) are opened on /dev/null. Otherwise
// the next descriptor opened would take that number, the connection to the
// display say, and a warning written to standard error would go into it.
// Call first thing in main(), before anything opens a descriptor.
void OpenClosedStandardStreams();

// What a desktop program owes its surroundings, set up first thing in main()
// (after the launch environment is remembered, which it leaves untouched):
//
// - A write to a pipe nobody reads (standard error handed to a closed pipe)
//   fails with EPIPE instead of ending the program with SIGPIPE. The signal
//   is caught by a handler that does nothing rather than ignored, so the
//   programs the bar starts still get the default behaviour.
// - Without a session bus address the toolkit would autolaunch a bus
//   (dbus-launch and a dbus-daemon) that outlives the program. There is no
//   desktop bus to talk to then, so this process is told that the session
//   bus is disabled; the tray falls back to the X11 protocol.
void SettleIntoDesktop();

// The fewest open files the bar is started with: it holds about a dozen at
// rest (the display connection, the toolkit's event queues, the icon cache),
// and more while it runs (the logo files, up to 16 watched launchers, the
// tray's bus connections). Below that the toolkit's font, plugin and code
// page loading fail one by one and the display connection breaks.
inline constexpr long kLeastOpenFiles = 64;

// Lifts the soft limit of open files to `least` when it is lower and the
// hard limit allows it, as `ulimit -Sn` would; leaves any other limit alone.
void RaiseOpenFilesLimit(long least = kLeastOpenFiles);

// Why the bar cannot run under this process's limit of open files
// (RLIMIT_NOFILE, `ulimit -n`), or nothing when it can.
std::optional<std::string> TooFewOpenFiles(long least = kLeastOpenFiles);

// The value DBUS_SESSION_BUS_ADDRESS is given when it was unset or empty.
inline constexpr const char *kNoSessionBus = "disabled:";

} // namespace app
