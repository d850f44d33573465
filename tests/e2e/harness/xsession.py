"""A private X session: Xvfb with its own HOME, XDG folders and session
bus, the window manager or desktop shell asked for, a tray host, and the
helper programs ("services") that live as long as it; closing it stops
everything it started, also what those programs detached."""

import contextlib
import os
import secrets
import select
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

from . import desktops
from .desktops import DESKTOP_SHELLS, DESKTOP_WINDOW_MANAGERS, WINDOW_MANAGERS
from .prerequisites import require_programs
from .processes import (
    SESSION_TAG, become_subreaper, dies_with_parent, reap_adopted_zombies, stop_popen, tagged_processes,
    wait_for_idle)
from .waits import DEFAULT_TIMEOUT, WaitTimeout, wait_until
from .xlib import selection_owner

# Environment variables that would steer child programs towards another
# desktop, display server, bus or browser than the private session's.
_SCRUBBED_ENV = (
    "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DBUS_SESSION_BUS_ADDRESS", "BROWSER",
    "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "XDG_SESSION_DESKTOP",
    "XDG_SESSION_ID", "XDG_SEAT", "XDG_VTNR", "DESKTOP_SESSION",
    "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID",
    "MATE_DESKTOP_SESSION_ID", "LXQT_SESSION_CONFIG", "DESKTOP", "TERMINAL",
    "GDK_BACKEND", "SDL_VIDEODRIVER", "LC_ALL", "LANGUAGE", "XMODIFIERS",
    "GTK_IM_MODULE", "SESSION_MANAGER", "DISPLAY", "XAUTHORITY",
    "http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
    "ALL_PROXY", "no_proxy", "NO_PROXY",
)
_SCRUBBED_PREFIXES = ("QT_", "LC_", "XDG_")


class XSession:
    """A private X display with its own HOME and XDG folders.

    window_manager: None, one of WINDOW_MANAGERS (light, for the quick
    suite), DESKTOP_WINDOW_MANAGERS or DESKTOP_SHELLS (the desktop matrix).
    tray: also run trayer as the notification area host.
    session_bus: run a private session D-Bus daemon for the display, as every
    desktop has (its address goes into the session's environment).
    """

    def __init__(self, window_manager=None, tray=False, size=(1280, 800), session_bus=False):
        known = (*WINDOW_MANAGERS, *DESKTOP_WINDOW_MANAGERS, *DESKTOP_SHELLS)
        if window_manager not in (None, *known):
            raise ValueError(f"unknown window manager {window_manager!r}; one of {known}")
        # A shell's panels and notification area talk over the session bus.
        session_bus = session_bus or window_manager in DESKTOP_SHELLS
        self.window_manager = window_manager
        self.tray = tray
        self.session_bus = session_bus
        self.size = size
        self.tmp = None
        self.display = None
        self.env = None
        self.xvfb = None
        self._services = []   # (name, Popen), stopped in reverse order
        self.apps = []        # what run_app started, stopped first
        self.handlers = []    # what register_url_handler made
        # A Wayland compositor's own pointer and screen, where Xwayland's
        # are not the ones a user meets; None on X servers.
        self.compositor = None
        self._closed = False

    # Folders, set once the session has started.
    @property
    def home(self):
        return self.tmp / "home"

    @property
    def runtime_dir(self):
        return self.tmp / "runtime"

    @property
    def config_home(self):
        return self.tmp / "config"

    @property
    def data_home(self):
        return self.tmp / "data"

    @property
    def cache_home(self):
        return self.tmp / "cache"

    @property
    def xauthority(self):
        return self.tmp / "Xauthority"

    @property
    def tag(self):
        return str(self.tmp)

    def __enter__(self):
        needed = ["Xvfb", "xauth", "xdotool", "xprop", "xwininfo", *desktops.programs_needed(self.window_manager)]
        if self.tray:
            needed.append("trayer")
        if self.session_bus:
            needed.append("dbus-daemon")
        require_programs(*needed)
        become_subreaper()
        self.tmp = Path(tempfile.mkdtemp(prefix="yz-e2e-"))
        try:
            self._make_folders()
            self._start_xvfb()
            if self.session_bus:
                self.start_session_bus()
            if self.window_manager:
                desktops.start_window_manager(self)
            if self.tray:
                self.start_tray()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _make_folders(self):
        for folder in (self.home, self.config_home, self.data_home, self.cache_home):
            folder.mkdir(mode=0o700)
        self.runtime_dir.mkdir(mode=0o700)
        os.chmod(self.runtime_dir, 0o700)

    def _base_env(self):
        env = {k: v for k, v in os.environ.items()
               if k not in _SCRUBBED_ENV and not k.startswith(_SCRUBBED_PREFIXES)}
        env.update({
            "HOME": str(self.home),
            "XDG_RUNTIME_DIR": str(self.runtime_dir),
            "XDG_CONFIG_HOME": str(self.config_home),
            "XDG_DATA_HOME": str(self.data_home),
            "XDG_CACHE_HOME": str(self.cache_home),
            "XAUTHORITY": str(self.xauthority),
            "LANG": "C.UTF-8",
            SESSION_TAG: self.tag,
        })
        asan = env.get("ASAN_OPTIONS", "")
        if "strict_string_checks=1" in asan:
            # libxkbcommon-x11 strndup()s atom names out of X replies that
            # have no terminating zero; strict checks call that an overflow
            # and stop every sanitized X11 Qt program at start-up.
            env["ASAN_OPTIONS"] = asan + ":strict_string_checks=0"
        return env

    def _start_xvfb(self):
        cookie = secrets.token_hex(16)
        server_auth = self.tmp / "Xvfb.auth"
        for auth in (server_auth, self.xauthority):
            auth.touch(mode=0o600)
        # The server accepts every cookie in its file whatever display the
        # entry names; the client's file gets the real display once known.
        subprocess.run(["xauth", "-q", "-f", str(server_auth), "add", ":0", "MIT-MAGIC-COOKIE-1", cookie],
                       check=True, env=self._base_env(), stdin=subprocess.DEVNULL)
        width, height = self.size
        read_end, write_end = os.pipe()
        log = open(self.tmp / "Xvfb.log", "wb")
        try:
            self.xvfb = subprocess.Popen(dies_with_parent(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                 "-nolisten", "tcp", "-noreset", "-auth", str(server_auth)]),
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                env=self._base_env())
        finally:
            os.close(write_end)
            log.close()
        try:
            number = b""
            deadline = time.monotonic() + DEFAULT_TIMEOUT
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                ready, _, _ = select.select([read_end], [], [], max(left, 0))
                if not ready:
                    raise WaitTimeout("Xvfb did not report its display number")
                chunk = os.read(read_end, 32)
                if not chunk:
                    raise RuntimeError("Xvfb exited before reporting a display: "
                                       + (self.tmp / "Xvfb.log").read_text(errors="replace"))
                number += chunk
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        env = self._base_env()
        subprocess.run(["xauth", "-q", "-f", str(self.xauthority), "add", self.display, "MIT-MAGIC-COOKIE-1",
                        cookie], check=True, env=env, stdin=subprocess.DEVNULL)
        env["DISPLAY"] = self.display
        self.env = env

    def manages_screen(self):
        """A window manager owns WM_S0 and has named its check window
        (awesome, spectrwm and dwm take no WM_S0: the check window alone; twm,
        knowing no EWMH, only holds the root window's redirect)."""
        if self.window_manager == desktops.WITHOUT_EWMH:
            return desktops.redirects_root(self)
        if self.window_manager not in desktops.WITHOUT_WM_S0 and not selection_owner(self, "WM_S0"):
            return False
        return desktops.has_check_window(self)

    def restart_gnome_shell(self):
        """See desktops.restart_gnome_shell."""
        return desktops.restart_gnome_shell(self)

    def start_plasmashell(self):
        """See desktops.start_plasmashell."""
        return desktops.start_plasmashell(self)

    def wait_for_desktop_to_settle(self):
        """Waits until the shell's own processes are idle again, after a new
        window or a restart."""
        for name, proc in self._services:
            if name in desktops.SETTLING and proc.poll() is None:
                wait_for_idle(proc.pid, what=f"{name} to settle")

    def start_session_bus(self):
        """Starts the session's own D-Bus daemon; without one, a bus client
        autolaunches a bus per display that outlives the session."""
        socket = self.runtime_dir / "bus"
        self.spawn_service("dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                           f"--address=unix:path={socket}"])
        self.wait_for_service("dbus-daemon", socket.exists, "the session bus socket")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={socket}"

    def start_tray(self, width=None):
        """Starts trayer as the notification area host, if not yet running:
        as wide as its icons ask, or a fixed width in pixels. Wine keeps the
        place and size trayer's window had when an icon docked and clips the
        icon to them, so its icons need a panel that never moves."""
        if self.service("trayer") is not None:
            return
        require_programs("trayer")
        width_args = ["--widthtype", "request"] if width is None else ["--widthtype", "pixel", "--width", str(width)]
        self.spawn_service("trayer", [
            "trayer", "--edge", "bottom", "--align", "right", *width_args,
            "--height", "24", "--SetDockType", "true", "--SetPartialStrut", "true",
            "--transparent", "false", "--tint", "0x336699"])
        self.wait_for_service("trayer", lambda: selection_owner(self, "_NET_SYSTEM_TRAY_S0"),
                              "trayer to own the _NET_SYSTEM_TRAY_S0 selection")

    def wait_for_service(self, name, predicate, what):
        """Waits for predicate() about a service started by spawn_service,
        failing at once with its log if it ends meanwhile."""
        proc = [proc for service, proc in self._services if service == name][-1]

        def check():
            if proc.poll() is not None:
                log = self.service_log(name).read_text(errors="replace")
                raise RuntimeError(f"{name} exited with status {proc.returncode}: {log}")
            return predicate()
        return wait_until(check, what=what)

    def service_log(self, name):
        """Where a service's output goes."""
        return self.tmp / f"{name}.log"

    def spawn_service(self, name, argv, env=None, pipes=False):
        """Starts a helper program that lives as long as the session (env:
        the session's environment unless given; pipes: talked to on its
        stdin and stdout, its stderr alone in the log)."""
        piped = subprocess.PIPE if pipes else None
        with open(self.service_log(name), "ab") as log:
            proc = subprocess.Popen(dies_with_parent(argv), env=env or self.env, cwd=self.home,
                                    stdin=piped or subprocess.DEVNULL, stdout=piped or log, stderr=log)
        self._services.append((name, proc))
        return proc

    def service(self, name):
        """The running process of a service started by spawn_service (the
        latest of that name), or None."""
        running = self._running(name)
        return running[-1] if running else None

    def _running(self, name):
        return [proc for service, proc in self._services if service == name and proc.poll() is None]

    def stop_service(self, name):
        """Ends a service (SIGTERM, then SIGKILL) and forgets it."""
        for service, proc in self._services:
            if service == name:
                stop_popen(proc)
        self._services = [(service, proc) for service, proc in self._services if service != name]

    def kill_service(self, name):
        """Ends a service as a crash would (SIGKILL)."""
        running = self._running(name)
        if not running:
            raise RuntimeError(f"{name} is not running")
        for proc in running:
            proc.kill()
            proc.wait(timeout=10)

    def keep_app(self, app):
        """Has close() stop a program started under the session."""
        self.apps.append(app)

    def keep_handler(self, handler):
        """Has close() close a URL handler registered in the session."""
        self.handlers.append(handler)

    def run(self, argv, timeout=DEFAULT_TIMEOUT, check=True, input=None):
        """Runs a short command (xdotool, xprop, ...) against this display.
        Its output is captured until it ends, so nothing it starts may keep
        the pipes open: use run_app for programs that stay."""
        result = subprocess.run(argv, env=self.env, input=input, capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise RuntimeError(f"{argv[0]} failed with status {result.returncode}: "
                               + result.stderr.decode(errors="replace").strip())
        return result

    def processes(self):
        """Processes started under this session that are still running."""
        return tagged_processes(self.tag) if self.tmp else []

    def close(self):
        """Stops everything the session started; safe to call again."""
        if self._closed:
            return
        self._closed = True
        known = set()
        for app in reversed(self.apps):
            app.stop()
        for handler in self.handlers:
            with contextlib.suppress(Exception):
                handler.close()
        for proc in [p for _, p in self._services] + ([self.xvfb] if self.xvfb else []):
            known.add(proc.pid)
        # Whatever was detached under this session (a browser, a bus daemon)
        # goes before the display it draws on.
        # dbus-launch, autostarted by a bus client, lingers for seconds
        # after SIGTERM, hence the short grace.
        if self.tmp:
            for sig, grace in ((signal.SIGTERM, 1.0), (signal.SIGKILL, 5.0)):
                leftovers = [pid for pid in tagged_processes(self.tag) if pid not in known]
                for pid in leftovers:
                    with contextlib.suppress(ProcessLookupError):
                        os.kill(pid, sig)
                with contextlib.suppress(WaitTimeout):
                    wait_until(lambda: not [p for p in tagged_processes(self.tag) if p not in known],
                               timeout=grace, what="detached programs to end")
        for _, proc in reversed(self._services):
            stop_popen(proc)
        self._services.clear()
        if self.xvfb:
            stop_popen(self.xvfb)
        reap_adopted_zombies(known)
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)


def kill_service(session, name):
    """Ends a program the session started as a crash would (SIGKILL)."""
    session.kill_service(name)


def resize_screen(session, width, height):
    """Changes the screen's size through RANDR, as a monitor swapped or a
    resolution picked in the display settings does."""
    mode = f"{width}x{height}"
    if mode not in session.run(["xrandr"]).stdout.decode():
        # A mode line Xvfb accepts: only its size matters here.
        session.run(["xrandr", "--newmode", mode, "60", str(width), str(width + 40), str(width + 80),
                     str(width + 160), str(height), str(height + 1), str(height + 4), str(height + 20)])
        session.run(["xrandr", "--addmode", "screen", mode])
    session.run(["xrandr", "--output", "screen", "--mode", mode, "--fb", mode])
