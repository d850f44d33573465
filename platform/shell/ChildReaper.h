#pragma once

#include <functional>
#include <sys/types.h>

namespace shell {

// How a child ended: its wait status, as waitpid gives it.
using ExitObserver = std::function<void(int waitStatus)>;

// At most this many children are watched at once by a process descriptor
// each, so that children a browser keeps running cannot use up this
// program's descriptors.
inline constexpr int kMaxWatchedChildren = 16;

// Reaps `child`, a child of this process, as soon as it ends, without ever
// blocking, and then calls onExit (if set) from the event loop of the thread
// that called this, after the current event has been handled.
//
// The first kMaxWatchedChildren children at a time are watched by their
// process descriptors. The rest, and any whose descriptor cannot be had
// (the descriptors are used up), are looked after by one sweep that asks
// each of them twice a second whether it has ended, for as long as any is
// left. With no event loop on the calling thread the child is waited for by
// a thread of its own, and onExit is not called.
void ReapWhenEnded(pid_t child, ExitObserver onExit);

// How many children are watched by a process descriptor now.
int WatchedChildren();

} // namespace shell
