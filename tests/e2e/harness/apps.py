"""Programs run under a session, their output collected, and the real
xdg-open."""

import re
import subprocess

from .processes import OutputCollector, dies_with_parent, stop_popen
from .waits import DEFAULT_TIMEOUT, WaitTimeout, wait_until
from .windows import find_windows, wait_for_window

XDG_OPEN = "/usr/bin/xdg-open"


class App:
    """A program running under the session, its output collected."""

    def __init__(self, session, argv, cwd, env):
        self.session = session
        self.argv = argv
        self.cwd = cwd
        self.proc = subprocess.Popen(dies_with_parent(argv), cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.pid = self.proc.pid
        self._out = OutputCollector(self.proc.stdout)
        self._err = OutputCollector(self.proc.stderr)

    @property
    def stdout(self):
        return self._out.data().decode(errors="replace")

    @property
    def stderr(self):
        return self._err.data().decode(errors="replace")

    @property
    def returncode(self):
        return self.proc.poll()

    def running(self):
        return self.proc.poll() is None

    def wait(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end by itself and returns its status."""
        try:
            code = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise WaitTimeout(f"{self.argv[0]} still running after {timeout:g} s") from None
        self._out.join()
        self._err.join()
        return code

    def stop(self, timeout=10.0):
        """Ends the program (SIGTERM, then SIGKILL) and returns its status."""
        code = stop_popen(self.proc, timeout)
        self._out.join()
        self._err.join()
        return code

    def wait_for_output(self, pattern, stream="stderr", timeout=DEFAULT_TIMEOUT):
        regex = re.compile(pattern)
        return wait_until(lambda: regex.search(getattr(self, stream)), timeout,
                          what=f"{pattern!r} on {stream}")

    def windows(self, only_visible=True):
        return find_windows(self.session, pid=self.pid, only_visible=only_visible)

    def wait_for_window(self, name=None, predicate=None, timeout=DEFAULT_TIMEOUT):
        """The program's one visible top-level window (optionally by title
        or a predicate); fails at once if the program ends meanwhile."""
        def ended():
            if self.proc.poll() is not None:
                raise AssertionError(f"{self.argv[0]} exited with status {self.proc.returncode} before "
                                     f"showing its window:\n{self.stderr}")
        try:
            return wait_for_window(self.session, pid=self.pid, name=name, predicate=predicate, timeout=timeout,
                                   give_up=ended, what=f"one window of {self.argv[0]} (name={name!r})")
        except WaitTimeout as error:
            raise WaitTimeout(f"{error}; its stderr:\n{self.stderr}") from None


def merged_env(base, extra):
    """base with extra's entries set, those set to None removed."""
    env = dict(base)
    for key, value in (extra or {}).items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def run_app(session, exe, cwd=None, extra_env=None, args=()):
    """Starts exe under the session. extra_env entries set to None are removed."""
    app = App(session, [str(exe), *map(str, args)], cwd or session.home, merged_env(session.env, extra_env))
    session.keep_app(app)
    return app


def xdg_open(session, address, extra_env=None, timeout=DEFAULT_TIMEOUT):
    """Runs the real xdg-open on an address (as one argument, no shell) and
    returns the finished process; xdg-open waits for the handler it runs."""
    env = merged_env(session.env, extra_env)
    return subprocess.run([XDG_OPEN, address], env=env, capture_output=True, timeout=timeout)
