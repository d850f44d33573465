"""Process bookkeeping through /proc: the session's tagged processes,
reaping what was re-parented here, stopping children, CPU use."""

import contextlib
import ctypes
import ctypes.util
import os
import signal
import subprocess
import threading
import time
from pathlib import Path

from .waits import wait_until

# Marks every process started for one session, so that whatever they
# spawn and detach can still be found and stopped.
SESSION_TAG = "YZ_E2E_SESSION"

_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
_PR_SET_CHILD_SUBREAPER = 36
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def dies_with_parent(argv):
    """argv run through setpriv (util-linux), which sets the parent-death
    signal and execs the program: if the test process is killed outright (a
    CTest timeout) the X server and its clients go with it. The pid stays
    the program's."""
    return ["setpriv", "--pdeathsig", "KILL", "--", *map(str, argv)]


def become_subreaper():
    """Programs that detach (xdg-open's handlers, a browser) are re-parented
    to this process instead of init, so they can be reaped after stopping."""
    _libc.prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def proc_status(pid):
    """The fields of /proc/<pid>/status as texts, or None once it is gone."""
    try:
        text = Path(f"/proc/{pid}/status").read_text()
    except OSError:
        return None
    fields = {}
    for line in text.splitlines():
        key, _, value = line.partition(":")
        fields[key] = value.strip()
    return fields


def status_kib(fields, key):
    """A size field of proc_status ("VmRSS", "VmHWM", ...) in KiB."""
    return int(fields[key].split()[0])


def cpu_seconds(pid):
    """User plus system CPU time a process has used so far."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def wait_for_idle(pid, what, below=0.15, spell=0.5, timeout=60.0):
    """Waits until a process uses less than `below` of a core over a spell."""
    def quiet():
        before = cpu_seconds(pid)
        time.sleep(spell)
        return (cpu_seconds(pid) - before) / spell < below
    wait_until(quiet, timeout=timeout, interval=0, what=what)


def _all_pids():
    return [int(name) for name in os.listdir("/proc") if name.isdigit()]


def _is_zombie(status):
    return status.get("State", "").startswith("Z")


def tagged_processes(tag_value):
    """Live (non-zombie) processes whose environment carries the session tag."""
    needle = f"{SESSION_TAG}={tag_value}".encode()
    found = []
    for pid in _all_pids():
        if pid == os.getpid():
            continue
        try:
            environ = Path(f"/proc/{pid}/environ").read_bytes()
        except OSError:
            continue
        if needle in environ.split(b"\0"):
            status = proc_status(pid)
            if status and not _is_zombie(status):
                found.append(pid)
    return found


def reap_adopted_zombies(known_children):
    """Collects the exit status of ended processes re-parented to this one."""
    me = str(os.getpid())
    for pid in _all_pids():
        if pid in known_children:
            continue
        status = proc_status(pid)
        if status and status.get("PPid") == me and _is_zombie(status):
            with contextlib.suppress(ChildProcessError):
                os.waitpid(pid, 0)


def stop_popen(proc, timeout=5.0, sig=signal.SIGTERM):
    """Ends a child (sig, then SIGKILL) and returns its status."""
    if proc.poll() is not None:
        return proc.returncode
    with contextlib.suppress(ProcessLookupError):
        proc.send_signal(sig)
    try:
        return proc.wait(timeout)
    except subprocess.TimeoutExpired:
        with contextlib.suppress(ProcessLookupError):
            proc.kill()
        return proc.wait(timeout)


class OutputCollector:
    """Reads a pipe on a thread so the child never blocks on a full pipe."""

    def __init__(self, stream):
        self._stream = stream
        self._chunks = []
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        for chunk in iter(lambda: self._stream.read1(65536), b""):
            with self._lock:
                self._chunks.append(chunk)
        self._stream.close()

    def data(self):
        with self._lock:
            return b"".join(self._chunks)

    def join(self, timeout=5.0):
        self._thread.join(timeout)
