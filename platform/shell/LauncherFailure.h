#pragma once

#include <QString>

#include <optional>

namespace shell {

// Why xdg-open did not open an address: a line for the terminal (English,
// like the program's other log lines) and the reason told to the user.
struct LauncherFailure {
  QString logLine;
  QString reason;
};

// xdg-open could not be started; error is posix_spawn's errno.
LauncherFailure StartFailure(const QString &address, int error);

// xdg-open ran and ended with waitStatus; nothing when it succeeded. Its
// exit statuses: 1 a bad command line, 2 no such file, 3 no program found
// to open it, 4 the program that should open it failed.
std::optional<LauncherFailure> ExitFailure(const QString &address, int waitStatus);

// The text of the message box: the address (cut short when very long) and
// the reason.
QString OpenFailureMessage(const QString &address, const QString &reason);

} // namespace shell
