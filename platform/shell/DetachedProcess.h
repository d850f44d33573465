#pragma once

#include "platform/shell/ChildReaper.h"

#include <string>
#include <vector>

namespace shell {

// Starts `program` (looked up on this process's PATH) with `arguments` as its
// arguments after the program name, never through a shell, and returns at
// once. The program gets `environment` ("NAME=value" strings) as its whole
// environment, a session of its own (so it outlives this process and no
// signal for this process's group reaches it), standard input from
// /dev/null, no other descriptor of this process but standard output and
// error, default signal dispositions and an empty signal mask. It is started
// with vfork semantics: nothing of this process is copied.
//
// The child is reaped as soon as it ends, without blocking, and onExit is
// then told how it ended (see ReapWhenEnded). Returns 0, or the errno that
// kept it from starting (ENOENT: the program is not on PATH; EACCES: not
// executable, or a folder; ENOEXEC: not a program nor a script with "#!").
int StartDetachedProcess(const std::string &program, const std::vector<std::string> &arguments,
                         const std::vector<std::string> &environment, ExitObserver onExit = {});

} // namespace shell
