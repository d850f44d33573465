#pragma once

#include "platform/base/ScopedHook.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <qwindowdefs.h>

#include <functional>

namespace shell {

inline constexpr int SW_SHOWNORMAL = 1;

// Opens a file or address (code page 936 bytes) with the desktop's handler
// for it, the default web browser for web addresses: starts xdg-open with
// the address as its one argument, never through a shell, and returns at
// once. The verb, parameters, folder and show command are accepted for the
// caller's sake; xdg-open has no use for them. Returns whether the launcher
// could be started.
//
// A failure, whether xdg-open cannot be started or reports one when it ends
// (that is watched from the event loop, never waited for), leaves one line
// on stderr; with an owner window it is also told in a message box: the
// application's title as caption, a stop icon, and the address and why it
// could not be opened, in Chinese. Only one such box shows at a time; a
// failure that comes while it is open only leaves its line.
bool ShellExecuteA(WId owner, const char *operation, const char *file, const char *parameters,
                   const char *directory, int showCommand);

// The environment programs are started with: the one this process was
// started with, before the toolkit or the program changed anything.
// Call once at start-up.
void RememberLaunchEnvironment();

// Starts a program; returns whether it started.
using Launcher = std::function<bool(const QString &program, const QStringList &arguments,
                                    const QProcessEnvironment &environment)>;

// For tests: the launcher is called instead of starting the process while
// the guard lives. An empty launcher means starting it for real.
class OverrideLauncher : vcl::ScopedHook<Launcher> {
public:
  explicit OverrideLauncher(Launcher launcher);
};

} // namespace shell
