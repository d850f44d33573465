"""End-to-end harness: a private X server, optional window manager and tray,
URL handlers reached through the real xdg-open, a loopback HTTP server, and
X input and inspection helpers.

Everything here uses the Python standard library plus Debian programs
(Xvfb, xauth, openbox, jwm, trayer, xdotool, xprop, xwininfo, xdg-open,
ImageMagick's import, chromium, setpriv). libX11 is called through ctypes
only for what no command-line tool offers: who owns a selection, and lasting
additions to the keyboard map.

Typical use (window coordinates are the window's own, root ones otherwise):

    with XSession(window_manager="openbox") as session:
        handler = register_url_handler(session, "recorder")
        bar = run_app(session, require_bar(), cwd=logo_folder(session))
        window = bar.wait_for_window()            # Window; .geometry() is a Rect
        window.click(170, 30)                     # into the query box
        type_text(session, "天气&#+ x")
        window.click(304, 30)                     # the search button
        record = handler.wait_for_records(1)[0]
        assert record.args == [b"http://www.baidu.com/baidu?word=%CC%EC%C6%F8%26%23%2B%20x"]
        assert "QT_QPA_PLATFORM" not in record.env
        window.click(342, 6)                      # the close button
        assert bar.wait() == 0

Everything a session started, and whatever those programs detached, is
stopped when the session closes, also when a test fails.
"""

import contextlib
import ctypes
import ctypes.util
import http.server
import json
import os
import re
import secrets
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time
import unittest
import zlib
from dataclasses import dataclass
from pathlib import Path

PYTHON = "/usr/bin/python3"
XDG_OPEN = "/usr/bin/xdg-open"
CHROMIUM = "/usr/bin/chromium"
IMPORT = "/usr/bin/import"

# The second window manager, light and with no desktop behind it.
SECOND_WINDOW_MANAGER = "jwm"
WINDOW_MANAGERS = ("openbox", SECOND_WINDOW_MANAGER)
# The window managers of the mainstream desktops (see "Desktop window
# managers" below); large packages, used by the desktop matrix only.
# "mutter-wayland" is GNOME's Wayland session: mutter as a headless Wayland
# compositor, with X clients on its Xwayland, which then is the session's
# display (the Xvfb started first stays unused).
DESKTOP_WINDOW_MANAGERS = ("kwin_x11", "mutter", "xfwm4", "i3", "mutter-wayland", "awesome", "fvwm", "marco",
                           "herbstluftwm")
# Whole desktop shells: the window manager with the desktop's own panels and
# notification area, started as their sessions start them.
DESKTOP_SHELLS = ("gnome-shell", "plasma")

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

# Marks every process started for one session, so that whatever they
# spawn and detach can still be found and stopped.
SESSION_TAG = "YZ_E2E_SESSION"

DEFAULT_TIMEOUT = 30.0
# How long a window manager gets to start moving a dragged window.
DRAG_ANSWER_TIME = 5.0


class WaitTimeout(AssertionError):
    """A condition polled for did not come true in time."""


def wait_until(predicate, timeout=DEFAULT_TIMEOUT, interval=0.05, what="condition"):
    """Polls predicate until it returns something truthy and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitTimeout(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


# ---------------------------------------------------------------- prerequisites

def missing_programs(programs):
    return [p for p in programs if shutil.which(p) is None]


def require_programs(*programs):
    """Skips the calling test when a program of the test group is missing."""
    missing = missing_programs(programs)
    if missing:
        raise unittest.SkipTest(
            "missing programs: " + ", ".join(missing)
            + " (install them with scripts/install-deps.sh test)")


def require_bar():
    """The path of the bar under test, from YZ_BAR; skips the test without it."""
    bar = os.environ.get("YZ_BAR", "")
    if not bar:
        raise unittest.SkipTest("YZ_BAR is not set: the yanzhou-search target is not part of this build")
    if not os.access(bar, os.X_OK):
        raise unittest.SkipTest(f"YZ_BAR names {bar}, which is not an executable file: build yanzhou-search first")
    return bar


def logo_folder(session, *names):
    """A new folder in the session holding the named logo files shipped in
    data/ (both when none is named). The bar's about window loads
    "logo1.bmp" and "logo2.bmp" from its current directory once a second
    and reports a missing one in a message box, so start the bar in such a
    folder unless the test is about that report."""
    source = Path(os.environ.get("YZ_SOURCE_DIR") or Path(__file__).resolve().parents[2]) / "data"
    folder = Path(tempfile.mkdtemp(prefix="logos-", dir=session.tmp))
    for name in names or ("logo1.bmp", "logo2.bmp"):
        shutil.copyfile(source / name, folder / name)
    return folder


def screenshot_dir():
    """Where screenshots worth keeping go (YZ_SCREENSHOTS), created on demand."""
    folder = os.environ.get("YZ_SCREENSHOTS")
    if not folder:
        return None
    Path(folder).mkdir(parents=True, exist_ok=True)
    return Path(folder)


# ----------------------------------------------------------------- processes

_libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
_PR_SET_CHILD_SUBREAPER = 36


def _dies_with_parent(argv):
    # setpriv (util-linux) sets the parent-death signal and execs the
    # program, so if the test process is killed outright (a CTest timeout)
    # the X server and its clients go with it; the pid stays the program's.
    return ["setpriv", "--pdeathsig", "KILL", "--", *map(str, argv)]


def _become_subreaper():
    # Programs that detach (xdg-open's handlers, a browser) are re-parented
    # to this process instead of init, so they can be reaped after stopping.
    _libc.prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def _proc_status(pid):
    try:
        text = Path(f"/proc/{pid}/status").read_text()
    except OSError:
        return None
    fields = {}
    for line in text.splitlines():
        key, _, value = line.partition(":")
        fields[key] = value.strip()
    return fields


def _all_pids():
    return [int(name) for name in os.listdir("/proc") if name.isdigit()]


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
            status = _proc_status(pid)
            if status and not status.get("State", "").startswith("Z"):
                found.append(pid)
    return found


def _reap_adopted_zombies(known_children):
    me = str(os.getpid())
    for pid in _all_pids():
        if pid in known_children:
            continue
        status = _proc_status(pid)
        if status and status.get("PPid") == me and status.get("State", "").startswith("Z"):
            with contextlib.suppress(ChildProcessError):
                os.waitpid(pid, 0)


def _stop_popen(proc, timeout=5.0, sig=signal.SIGTERM):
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


class _OutputCollector:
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


# -------------------------------------------------------------------- libX11

class _Xlib:
    """The few libX11 calls no command-line tool offers: selection owners
    and lasting additions to the keyboard map."""

    def __init__(self):
        lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XGetSelectionOwner.restype = ctypes.c_ulong
        lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_int)]
        lib.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        lib.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int)]
        lib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XFree.argtypes = [ctypes.c_void_p]
        self.lib = lib

    @contextlib.contextmanager
    def connect(self, session):
        # XOpenDisplay reads XAUTHORITY from the environment of this process.
        saved = os.environ.get("XAUTHORITY")
        os.environ["XAUTHORITY"] = str(session.xauthority)
        try:
            dpy = self.lib.XOpenDisplay(session.display.encode())
        finally:
            if saved is None:
                del os.environ["XAUTHORITY"]
            else:
                os.environ["XAUTHORITY"] = saved
        if not dpy:
            raise RuntimeError(f"cannot open display {session.display}")
        try:
            yield dpy
        finally:
            self.lib.XCloseDisplay(dpy)

    def selection_owner(self, session, selection):
        with self.connect(session) as dpy:
            atom = self.lib.XInternAtom(dpy, selection.encode(), 0)
            return int(self.lib.XGetSelectionOwner(dpy, atom))

    def keyboard_map(self, dpy):
        low, high = ctypes.c_int(), ctypes.c_int()
        self.lib.XDisplayKeycodes(dpy, ctypes.byref(low), ctypes.byref(high))
        count = high.value - low.value + 1
        per = ctypes.c_int()
        table = self.lib.XGetKeyboardMapping(dpy, low.value, count, ctypes.byref(per))
        try:
            keymap = {low.value + i: [table[i * per.value + j] for j in range(per.value)] for i in range(count)}
        finally:
            self.lib.XFree(table)
        return keymap

    def add_keysyms(self, session, keysyms):
        """Binds each keysym missing from the keyboard map to a free keycode
        and leaves it there. Returns the keysyms that found no free keycode."""
        with self.connect(session) as dpy:
            keymap = self.keyboard_map(dpy)
            present = {sym for syms in keymap.values() for sym in syms}
            free = sorted((code for code, syms in keymap.items() if not any(syms)), reverse=True)
            left = []
            for sym in keysyms:
                if sym in present:
                    continue
                if not free:
                    left.append(sym)
                    continue
                both = (ctypes.c_ulong * 2)(sym, sym)
                self.lib.XChangeKeyboardMapping(dpy, free.pop(), 2, both, 1)
                present.add(sym)
            self.lib.XSync(dpy, 0)
            return left


    def send_wm_state(self, session, window_id, add, *states):
        """Asks the window manager, as a pager would, to add or remove
        _NET_WM_STATE atoms of a window."""
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                        ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                        ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

        self.lib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                        ctypes.c_void_p]
        with self.connect(session) as dpy:
            event = Event()
            event.client.type = 33  # ClientMessage
            event.client.window = window_id
            event.client.message_type = self.lib.XInternAtom(dpy, b"_NET_WM_STATE", 0)
            event.client.format = 32
            atoms = [self.lib.XInternAtom(dpy, state.encode(), 0) for state in states] + [0, 0]
            event.client.data[:] = [1 if add else 0, atoms[0], atoms[1], 2, 0]
            substructure = (1 << 19) | (1 << 20)
            self.lib.XSendEvent(dpy, self.lib.XDefaultRootWindow(dpy), 0, substructure, ctypes.byref(event))
            self.lib.XSync(dpy, 0)


_xlib = None


def _x():
    global _xlib
    if _xlib is None:
        _xlib = _Xlib()
    return _xlib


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


def maximise(session, window):
    """Maximises a window as a taskbar's "Maximise" would."""
    _x().send_wm_state(session, window.id, True, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")


def selection_owner(session, selection):
    """The window id owning an X selection (0 when nobody owns it)."""
    _x()
    return _xlib.selection_owner(session, selection)


# ------------------------------------------------------------------ X session

_OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <resistance><strength>0</strength><screen_edge_strength>0</screen_edge_strength></resistance>
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme><name>Clearlooks</name><titleLayout>NLIMC</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <applications/>
</openbox_config>
"""

# No tray of its own: a tray host is trayer's job, so both managers meet the
# same one.
# A system bus with nothing on it, for programs that only need one to exist.
_PRIVATE_SYSTEM_BUS_CONF = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>{address}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
"""

_JWM_RC = """<?xml version="1.0"?>
<JWM>
  <Desktops width="1" height="1"/>
  <FocusModel>click</FocusModel>
  <SnapMode distance="0">none</SnapMode>
  <MoveMode>opaque</MoveMode>
</JWM>
"""


class XSession:
    """A private X display with its own HOME and XDG folders.

    window_manager: None, "openbox" or SECOND_WINDOW_MANAGER ("jwm").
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
        self._apps = []
        self._handlers = []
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
        needed = ["Xvfb", "xauth", "xdotool", "xprop", "xwininfo"]
        if self.window_manager == "mutter-wayland":
            needed += ["mutter", "Xwayland"]
        elif self.window_manager == "gnome-shell":
            needed += ["gnome-shell", "gsettings", "dbus-daemon"]
        elif self.window_manager == "plasma":
            needed += ["kwin_x11", "plasmashell", "kded5", "gdbus"]
        elif self.window_manager:
            needed.append(self.window_manager)
        if self.tray:
            needed.append("trayer")
        if self.session_bus:
            needed.append("dbus-daemon")
        require_programs(*needed)
        _become_subreaper()
        self.tmp = Path(tempfile.mkdtemp(prefix="yz-e2e-"))
        try:
            self._make_folders()
            self._start_xvfb()
            if self.session_bus:
                self.start_session_bus()
            if self.window_manager:
                self._start_window_manager()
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
            self.xvfb = subprocess.Popen(_dies_with_parent(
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

    def _manages_screen(self):
        """A window manager owns WM_S0 and has named its check window
        (awesome takes no WM_S0: the check window alone)."""
        if self.window_manager != "awesome" and not selection_owner(self, "WM_S0"):
            return False
        check = root_property(self, "_NET_SUPPORTING_WM_CHECK")
        return check is not None and check.startswith("window id")

    def _start_window_manager(self):
        name = self.window_manager
        if name in DESKTOP_WINDOW_MANAGERS:
            self._start_desktop_window_manager()
            return
        if name == "gnome-shell":
            self._start_gnome_shell()
            return
        if name == "plasma":
            self._start_plasma()
            return
        if name == "openbox":
            rc = self.tmp / "openbox-rc.xml"
            rc.write_text(_OPENBOX_RC)
            argv = ["openbox", "--config-file", str(rc)]
        else:
            rc = self.tmp / "jwmrc"
            rc.write_text(_JWM_RC)
            argv = ["jwm", "-f", str(rc)]
        self.spawn_service(name, argv)

        self._wait_service(name, self._manages_screen, f"{name} to manage the screen")

    # ------------------------------------------------ desktop window managers

    def _start_desktop_window_manager(self):
        """Starts KWin, mutter, xfwm4 or i3 the way their desktops do, and
        waits until it manages the screen and has settled: the compositing
        ones spend seconds setting up after they own the screen, and a
        window mapped meanwhile may be placed by half-started code."""
        name = self.window_manager
        if name == "mutter-wayland":
            self._start_wayland_session()
            return
        if name == "kwin_x11":
            argv = ["kwin_x11", "--replace"]
        elif name == "mutter":
            argv = ["mutter", "--x11", "--replace", "--sm-disable"]
        elif name == "xfwm4":
            argv = ["xfwm4", "--replace", "--sm-client-disable"]
        elif name == "marco":
            argv = ["marco", "--replace", "--sm-disable"]
        elif name == "awesome":
            # Its stock rc.lua, as a new user has it.
            argv = ["awesome", "--config", "/etc/xdg/awesome/rc.lua"]
        elif name == "herbstluftwm":
            argv = ["herbstluftwm", "--autostart", "/etc/xdg/herbstluftwm/autostart"]
        elif name == "fvwm":
            # With no configuration of its own in HOME fvwm reads the system one.
            argv = ["fvwm"]
        else:
            # The stock configuration minus its first-run wizard, which
            # would otherwise ask for a key layout in a window of its own.
            config = self.tmp / "i3-config"
            stock = Path("/etc/i3/config").read_text()
            config.write_text("\n".join(line for line in stock.splitlines()
                                        if "i3-config-wizard" not in line) + "\n")
            argv = ["i3", "-c", str(config)]
        proc = self.spawn_service(name, argv)

        self._wait_service(name, self._manages_screen, f"{name} to manage the screen")
        wait_for_idle(proc.pid, what=f"{name} to settle")
        if name == "herbstluftwm":
            # Its autostart script sets the rules (a window of fixed size
            # floats) after the window manager has taken the screen.
            self._wait_service(name, lambda: "fixedsize" in self.run(
                ["herbstclient", "list_rules"], check=False).stdout.decode(errors="replace"),
                "herbstluftwm's autostart rules")

    def _start_wayland_session(self):
        env = {k: v for k, v in self.env.items() if k not in ("DISPLAY", "XAUTHORITY")}
        width, height = self.size
        log = self.tmp / "mutter-wayland.log"
        with open(log, "wb") as out:
            proc = subprocess.Popen(_dies_with_parent(
                ["mutter", "--wayland", "--headless", "--virtual-monitor", f"{width}x{height}", "--sm-disable"]),
                env=env, cwd=self.home, stdin=subprocess.DEVNULL, stdout=out, stderr=out)
        self._services.append(("mutter-wayland", proc))
        found = self._wait_service("mutter-wayland", lambda: re.search(
            r"Using public X11 display (:\d+)", log.read_text(errors="replace")), "mutter's Xwayland display")
        display = found.group(1)
        auth = wait_until(lambda: sorted(self.runtime_dir.glob(".mutter-Xwaylandauth*")),
                          what="mutter's Xwayland cookie")[0]
        subprocess.run(["xauth", "-q", "-f", str(self.xauthority), "merge", str(auth)], check=True, env=env,
                       stdin=subprocess.DEVNULL)
        self.display = display
        self.env["DISPLAY"] = display

        def ready():
            check = root_property(self, "_NET_SUPPORTING_WM_CHECK")
            return check is not None and check.startswith("window id")
        self._wait_service("mutter-wayland", ready, "mutter to manage Xwayland's screen")
        wait_for_idle(proc.pid, what="mutter to settle")

    # ------------------------------------------------------- desktop shells

    def _start_gnome_shell(self):
        """GNOME Shell on X11 with software GL and Debian's AppIndicator
        extension as the notification area. Its login-manager code needs a
        system bus: an empty private one is enough. It starts in the
        overview, which Escape leaves."""
        system_socket = self.tmp / "system-bus"
        config = self.tmp / "system-bus.conf"
        config.write_text(_PRIVATE_SYSTEM_BUS_CONF.format(address=f"unix:path={system_socket}"))
        self.spawn_service("system-bus", ["dbus-daemon", "--nofork", "--nopidfile", f"--config-file={config}"])
        self._wait_service("system-bus", system_socket.exists, "the private system bus socket")
        self.env["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={system_socket}"
        self.env["XDG_CURRENT_DESKTOP"] = "GNOME"
        self.env["XDG_SESSION_TYPE"] = "x11"
        for key, value in (("disable-user-extensions", "false"),
                           ("enabled-extensions", "['ubuntu-appindicators@ubuntu.com']"),
                           ("welcome-dialog-last-shown-version", "'99'")):
            self.run(["gsettings", "set", "org.gnome.shell", key, value])
        # Its first banner ("Screen Lock disabled") would lie over the bar.
        self.run(["gsettings", "set", "org.gnome.desktop.notifications", "show-banners", "false"])
        self.restart_gnome_shell()

    def restart_gnome_shell(self):
        """Starts GNOME Shell, ending the one running if any (as a crash and
        the session's restart of it would), and waits until it manages the
        screen, its notification area is back and it has left the overview.
        (Started with --replace while the old one runs, the old one deletes
        the new one's _NET_SUPPORTING_WM_CHECK as it leaves.)"""
        for name, proc in self._services:
            if name == "gnome-shell":
                _stop_popen(proc)
        self._services = [(name, p) for name, p in self._services if name != "gnome-shell"]
        env = dict(self.env, LIBGL_ALWAYS_SOFTWARE="1")
        log = open(self.tmp / "gnome-shell.log", "ab")
        try:
            proc = subprocess.Popen(_dies_with_parent(["gnome-shell", "--x11", "--replace", "--sm-disable"]),
                                    env=env, cwd=self.home, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        finally:
            log.close()
        self._services.append(("gnome-shell", proc))
        self._wait_service("gnome-shell", self._manages_screen, "gnome-shell to manage the screen")
        self._wait_service("gnome-shell", lambda: status_notifier_host_registered(self),
                           "the AppIndicator extension's StatusNotifierItem watcher")
        wait_for_idle(proc.pid, what="gnome-shell to settle")
        self.run(["xdotool", "key", "Escape"])
        wait_for_idle(proc.pid, what="gnome-shell to leave the overview")
        return proc

    def _start_plasma(self):
        """KDE Plasma as startplasma starts it, less the session manager:
        KWin, kded5 with the StatusNotifierItem watcher that startplasma has it
        load, and plasmashell with its panel along the bottom."""
        self.env["XDG_CURRENT_DESKTOP"] = "KDE"
        self.env["KDE_SESSION_VERSION"] = "5"
        self.env["KDE_FULL_SESSION"] = "true"
        kwin = self.spawn_service("kwin_x11", ["kwin_x11", "--replace"])
        self._wait_service("kwin_x11", self._manages_screen, "kwin_x11 to manage the screen")
        wait_for_idle(kwin.pid, what="kwin_x11 to settle")
        self.spawn_service("kded5", ["kded5"])
        self._wait_service("kded5", lambda: bus_name_has_owner(self, "org.kde.kded5"), "kded5 on the session bus")
        self.run(["gdbus", "call", "--session", "--dest", "org.kde.kded5", "--object-path", "/kded",
                  "--method", "org.kde.kded5.loadModule", "statusnotifierwatcher"])
        self.start_plasmashell()

    def wait_for_desktop_to_settle(self):
        """Waits until the shell's own processes are idle again, after a new
        window or a restart."""
        for name, proc in self._services:
            if name in ("gnome-shell", "kwin_x11", "plasmashell") and proc.poll() is None:
                wait_for_idle(proc.pid, what=f"{name} to settle")

    def start_plasmashell(self):
        """Starts Plasma's shell and waits until its notification area has
        registered as the watcher's host."""
        proc = self.spawn_service("plasmashell", ["plasmashell", "--no-respawn"])
        self._wait_service("plasmashell", lambda: status_notifier_host_registered(self),
                           "plasmashell's notification area to register as a host")
        wait_for_idle(proc.pid, what="plasmashell to settle")
        return proc

    def start_session_bus(self):
        """Starts the session's own D-Bus daemon; without one, a bus client
        autolaunches a bus per display that outlives the session."""
        socket = self.runtime_dir / "bus"
        self.spawn_service("dbus-daemon", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                           f"--address=unix:path={socket}"])
        self._wait_service("dbus-daemon", socket.exists, "the session bus socket")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={socket}"

    def start_tray(self):
        """Starts trayer as the notification area host, if not yet running."""
        if any(name == "trayer" and proc.poll() is None for name, proc in self._services):
            return
        require_programs("trayer")
        self.spawn_service("trayer", [
            "trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
            "--height", "24", "--SetDockType", "true", "--SetPartialStrut", "true",
            "--transparent", "false", "--tint", "0x336699"])
        self._wait_service("trayer", lambda: selection_owner(self, "_NET_SYSTEM_TRAY_S0"),
                           "trayer to own the _NET_SYSTEM_TRAY_S0 selection")

    def _wait_service(self, name, predicate, what):
        proc = dict(self._services)[name]

        def check():
            if proc.poll() is not None:
                log = (self.tmp / f"{name}.log").read_text(errors="replace")
                raise RuntimeError(f"{name} exited with status {proc.returncode}: {log}")
            return predicate()
        return wait_until(check, what=what)

    def spawn_service(self, name, argv):
        """Starts a helper program that lives as long as the session."""
        log = open(self.tmp / f"{name}.log", "wb")
        try:
            proc = subprocess.Popen(_dies_with_parent(argv), env=self.env, cwd=self.home, stdin=subprocess.DEVNULL,
                                    stdout=log, stderr=log)
        finally:
            log.close()
        self._services.append((name, proc))
        return proc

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
        for app in reversed(self._apps):
            app.stop()
        for handler in self._handlers:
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
            _stop_popen(proc)
        self._services.clear()
        if self.xvfb:
            _stop_popen(self.xvfb)
        _reap_adopted_zombies(known)
        if self.tmp:
            shutil.rmtree(self.tmp, ignore_errors=True)


def cpu_seconds(pid):
    """User plus system CPU time a process has used so far."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_for_idle(pid, what, below=0.15, spell=0.5, timeout=60.0):
    """Waits until a process uses less than `below` of a core over a spell."""
    def quiet():
        before = cpu_seconds(pid)
        time.sleep(spell)
        return (cpu_seconds(pid) - before) / spell < below
    wait_until(quiet, timeout=timeout, interval=0, what=what)


# ---------------------------------------------------------------- X inspection

def root_property(session, name):
    """The text xprop prints for a root window property, or None if unset."""
    return _property_text(session, ["-root"], name)


def _property_text(session, target, name):
    result = session.run(["xprop", *target, "-notype", name], check=False)
    text = result.stdout.decode(errors="surrogateescape").strip()
    if result.returncode != 0 or "not found" in text or "no such atom" in text or "=" not in text and ":" not in text:
        return None
    # "NAME = value" for most properties, "NAME: window id # 0x..." for windows.
    match = re.match(re.escape(name) + r"\s*(?:=|:)\s*(.*)", text, re.S)
    return match.group(1) if match else None


def _parse_xprop_strings(value):
    """Parses xprop's comma-separated list of quoted strings."""
    if value is None:
        return []
    items = re.findall(r'"((?:[^"\\]|\\.)*)"', value)
    return [re.sub(r"\\(.)", r"\1", item) for item in items]


@dataclass(frozen=True)
class Rect:
    x: int
    y: int
    width: int
    height: int

    def contains(self, x, y):
        return self.x <= x < self.x + self.width and self.y <= y < self.y + self.height


def _xwininfo(session, window_id, *options):
    result = session.run(["xwininfo", *options, "-id", str(window_id)], check=False)
    if result.returncode != 0:
        raise LookupError(f"no window {window_id:#x}: " + result.stderr.decode(errors="replace").strip())
    return result.stdout.decode(errors="surrogateescape")


def _field(text, label):
    match = re.search(r"^\s*" + re.escape(label) + r":\s*(.*)$", text, re.M)
    if not match:
        raise ValueError(f"xwininfo gave no {label!r}")
    return match.group(1).strip()


class Window:
    """One X window of the session, named by its id."""

    def __init__(self, session, window_id):
        self.session = session
        self.id = int(window_id)

    def __repr__(self):
        return f"Window({self.id:#x})"

    def __eq__(self, other):
        return isinstance(other, Window) and other.id == self.id

    def __hash__(self):
        return self.id

    def _info(self):
        return _xwininfo(self.session, self.id)

    def geometry(self):
        """The window's own (client) area in root coordinates."""
        info = self._info()
        return Rect(int(_field(info, "Absolute upper-left X")), int(_field(info, "Absolute upper-left Y")),
                    int(_field(info, "Width")), int(_field(info, "Height")))

    def toplevel(self):
        """The ancestor that is a child of the root: the window manager's
        frame, or the window itself when nothing reparented it."""
        current = self.id
        while True:
            info = _xwininfo(self.session, current, "-children")
            root = int(_field(info, "Root window id").split()[0], 16)
            parent = int(_field(info, "Parent window id").split()[0], 16)
            if parent in (root, 0):
                return Window(self.session, current)
            current = parent

    def frame_geometry(self):
        """The outer rectangle, decorations included, in root coordinates."""
        return self.toplevel().geometry()

    def map_state(self):
        """'IsViewable', 'IsUnMapped' or 'IsUnviewable'."""
        return _field(self._info(), "Map State")

    def is_mapped(self):
        """Whether the window is on screen (False once it is destroyed)."""
        try:
            return self.map_state() == "IsViewable"
        except LookupError:
            return False

    def property(self, name):
        """xprop's text for a property of this window, or None if unset."""
        return _property_text(self.session, ["-id", str(self.id)], name)

    def atoms(self, name):
        value = self.property(name)
        return [a.strip() for a in value.split(",")] if value else []

    def net_wm_state(self):
        """The _NET_WM_STATE atoms, e.g. {'_NET_WM_STATE_ABOVE'}."""
        return set(self.atoms("_NET_WM_STATE"))

    def window_types(self):
        """The _NET_WM_WINDOW_TYPE atoms, most preferred first."""
        return self.atoms("_NET_WM_WINDOW_TYPE")

    def title(self):
        names = _parse_xprop_strings(self.property("_NET_WM_NAME"))
        if not names:
            names = _parse_xprop_strings(self.property("WM_NAME"))
        return names[0] if names else None

    def wm_class(self):
        """(instance, class) from WM_CLASS, or None."""
        values = _parse_xprop_strings(self.property("WM_CLASS"))
        return tuple(values[:2]) if len(values) >= 2 else None

    def pid(self):
        value = self.property("_NET_WM_PID")
        return int(value) if value and value.isdigit() else None

    def to_root(self, x, y):
        """Root coordinates of a point given in this window's client coordinates."""
        area = self.geometry()
        return area.x + x, area.y + y

    def move_pointer(self, x, y):
        move_pointer(self.session, *self.to_root(x, y))

    def click(self, x, y, button=1):
        click(self.session, *self.to_root(x, y), button=button)

    def drag(self, start, end, button=1, **kwargs):
        """Drags the window by one of its points (window coordinates). A busy
        window manager can miss the start of a drag; if the window has not
        moved once it has had time to, the drag is made once more. Callers
        still wait for where the window ends up."""
        before = self.geometry()
        for attempt in range(2):
            drag(self.session, self.to_root(*start), self.to_root(*end), button=button, **kwargs)
            try:
                wait_until(lambda: self.geometry() != before, timeout=DRAG_ANSWER_TIME,
                           what=f"window {self.id:#x} to move under the pointer")
                return
            except WaitTimeout:
                if attempt == 1:
                    return


# ------------------------------------------------------- a window's top

def top_of(window):
    return window.geometry().y


def tops_during(window, seconds):
    """Every top the bar shows while it is watched for a while."""
    seen = []
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        seen.append(top_of(window))
        time.sleep(0.02)
    return seen


def wait_for_top(window, top, timeout=15.0):
    """Polls the bar's top until it is `top`; returns every top seen on the way."""
    seen = []

    def there():
        seen.append(top_of(window))
        return seen[-1] == top
    try:
        wait_until(there, timeout=timeout, interval=0.02, what=f"the bar's top to be {top}")
    except WaitTimeout as error:
        raise WaitTimeout(f"{error}; tops seen: {sorted(set(seen))}") from None
    return seen


def _search(session, criteria):
    result = session.run(["xdotool", "search", *criteria], check=False)
    return [int(line) for line in result.stdout.split()]


def find_windows(session, pid=None, name=None, wm_class=None, only_visible=True):
    """Windows matching every given criterion; name and wm_class are exact."""
    if pid is not None:
        ids = _search(session, ["--pid", str(pid)])
    elif wm_class is not None:
        ids = _search(session, ["--class", "^" + re.escape(wm_class) + "$"])
    elif name is not None:
        ids = _search(session, ["--name", "."])
    else:
        ids = _search(session, ["--name", ".*"])
    found = []
    for window_id in ids:
        window = Window(session, window_id)
        try:
            if only_visible and not window.is_mapped():
                continue
            if name is not None and window.title() != name:
                continue
            if wm_class is not None and (window.wm_class() or (None, None))[1] != wm_class:
                continue
        except LookupError:
            continue  # went away meanwhile
        found.append(window)
    return found


def wait_for_window(session, pid=None, name=None, wm_class=None, only_visible=True,
                    predicate=None, timeout=DEFAULT_TIMEOUT):
    """Polls until exactly one window matches, and returns it."""
    last = []

    def probe():
        nonlocal last
        last = [w for w in find_windows(session, pid, name, wm_class, only_visible)
                if predicate is None or predicate(w)]
        return last[0] if len(last) == 1 else None
    try:
        return wait_until(probe, timeout, what=f"one window (pid={pid}, name={name!r}, class={wm_class!r})")
    except WaitTimeout as error:
        raise WaitTimeout(f"{error}; matching now: {last}") from None


# ------------------------------------------------------------------- X input

def move_pointer(session, x, y):
    session.run(["xdotool", "mousemove", str(int(x)), str(int(y))])


def pointer_position(session):
    out = session.run(["xdotool", "getmouselocation", "--shell"]).stdout.decode()
    values = dict(line.split("=", 1) for line in out.split())
    return int(values["X"]), int(values["Y"])


def mouse_down(session, button=1):
    session.run(["xdotool", "mousedown", str(button)])


def mouse_up(session, button=1):
    session.run(["xdotool", "mouseup", str(button)])


def click(session, x, y, button=1):
    """Moves the pointer to root coordinates x, y and clicks there."""
    session.run(["xdotool", "mousemove", str(int(x)), str(int(y)), "click", str(button)])


def drag(session, start, end, button=1, steps=12, step_delay=0.03):
    """Presses at start, moves in steps to end and releases there (root
    coordinates). The pause between steps lets a window manager's move loop
    take its pointer grab; callers still poll for the result."""
    (x0, y0), (x1, y1) = start, end
    move_pointer(session, x0, y0)
    mouse_down(session, button)
    try:
        for i in range(1, steps + 1):
            time.sleep(step_delay)
            move_pointer(session, x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        time.sleep(step_delay)
    finally:
        mouse_up(session, button)


def _keysym(char):
    code = ord(char)
    return code if 0x20 <= code <= 0x7E or 0xA0 <= code <= 0xFF else 0x1000000 + code


def type_text(session, text, delay_ms=30):
    """Types text into the window holding the keyboard focus.

    xdotool types a character the keyboard map lacks (Chinese) by binding a
    spare keycode just before the key event and unbinding it just after; a
    Qt client that reads the map late sees the keycode unbound and drops the
    character. So such characters are bound first, for the rest of the
    session, and xdotool then finds them in the map."""
    wanted = sorted({_keysym(c) for c in text if not 0x20 <= ord(c) <= 0x7E and c not in "\n\t"})
    if wanted:
        left = _x().add_keysyms(session, wanted)
        if left:
            raise RuntimeError(f"no free keycode left for {len(left)} character(s)")
    session.run(["xdotool", "type", "--delay", str(delay_ms), "--", text])


def press_keys(session, *keys):
    """Presses and releases keys by keysym name, e.g. 'Return', 'ctrl+a'."""
    session.run(["xdotool", "key", "--", *keys])


def focused_window(session):
    out = session.run(["xdotool", "getwindowfocus", "-f"], check=False).stdout.split()
    return Window(session, int(out[0])) if out else None


# --------------------------------------------------------------- screenshots

def screenshot(session, path, window=None):
    """Saves a PNG of the root window, or of one window's area."""
    require_programs(IMPORT)
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    target = "root" if window is None else str(window.id if isinstance(window, Window) else window)
    # Unfiltered rows keep PngImage fast to decode.
    session.run([IMPORT, "-silent", "-window", target, "-depth", "8", "-define", "png:compression-filter=0",
                 f"PNG24:{path}"], timeout=60)
    return path


class PngImage:
    """A decoded 8-bit PNG (grey, RGB, palette, with or without alpha)."""

    def __init__(self, path):
        data = Path(path).read_bytes()
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError(f"{path} is not a PNG file")
        pos, idat, palette = 8, [], None
        while pos < len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            pos += 12 + length
            if kind == b"IHDR":
                self.width, self.height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            elif kind == b"PLTE":
                palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
            elif kind == b"IDAT":
                idat.append(body)
            elif kind == b"IEND":
                break
        if depth != 8 or interlace != 0:
            raise ValueError(f"{path}: only 8-bit non-interlaced PNG is supported")
        channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color]
        self._color, self._palette, self._channels = color, palette, channels
        raw = zlib.decompress(b"".join(idat))
        stride = self.width * channels
        rows, prev, offset = [], bytearray(stride), 0
        for _ in range(self.height):
            kind, line = raw[offset], bytearray(raw[offset + 1:offset + 1 + stride])
            offset += 1 + stride
            for i in range(stride if kind else 0):
                left = line[i - channels] if i >= channels else 0
                up = prev[i]
                if kind == 1:
                    line[i] = (line[i] + left) & 0xFF
                elif kind == 2:
                    line[i] = (line[i] + up) & 0xFF
                elif kind == 3:
                    line[i] = (line[i] + ((left + up) >> 1)) & 0xFF
                elif kind == 4:
                    corner = prev[i - channels] if i >= channels else 0
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                    line[i] = (line[i] + pred) & 0xFF
            rows.append(bytes(line))
            prev = line
        self._rows = rows

    def pixel(self, x, y):
        """(r, g, b) at x, y."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel {x},{y} outside {self.width}x{self.height}")
        c = self._channels
        values = self._rows[y][x * c:(x + 1) * c]
        if self._color == 3:
            return self._palette[values[0]]
        if self._color in (0, 4):
            return (values[0],) * 3
        return tuple(values[:3])


def pixel(path, x, y):
    return PngImage(path).pixel(x, y)


# ---------------------------------------------------------------- programs

class App:
    """A program running under the session, its output collected."""

    def __init__(self, session, argv, cwd, env):
        self.session = session
        self.argv = argv
        self.proc = subprocess.Popen(_dies_with_parent(argv), cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.pid = self.proc.pid
        self._out = _OutputCollector(self.proc.stdout)
        self._err = _OutputCollector(self.proc.stderr)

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
        code = _stop_popen(self.proc, timeout)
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
        matches = []

        def probe():
            nonlocal matches
            if self.proc.poll() is not None:
                raise AssertionError(f"{self.argv[0]} exited with status {self.proc.returncode} before "
                                     f"showing its window:\n{self.stderr}")
            matches = [w for w in find_windows(self.session, pid=self.pid, name=name)
                       if predicate is None or predicate(w)]
            return matches[0] if len(matches) == 1 else None
        try:
            return wait_until(probe, timeout, what=f"one window of {self.argv[0]} (name={name!r})")
        except WaitTimeout as error:
            raise WaitTimeout(f"{error}; matching now: {matches}; its stderr:\n{self.stderr}") from None


def _merged_env(base, extra):
    env = dict(base)
    for key, value in (extra or {}).items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def run_app(session, exe, cwd=None, extra_env=None, args=()):
    """Starts exe under the session. extra_env entries set to None are removed."""
    app = App(session, [str(exe), *map(str, args)], cwd or session.home, _merged_env(session.env, extra_env))
    session._apps.append(app)
    return app


def xdg_open(session, address, extra_env=None, timeout=DEFAULT_TIMEOUT):
    """Runs the real xdg-open on an address (as one argument, no shell) and
    returns the finished process; xdg-open waits for the handler it runs."""
    env = _merged_env(session.env, extra_env)
    return subprocess.run([XDG_OPEN, address], env=env, capture_output=True, timeout=timeout)


# --------------------------------------------------------------- URL handlers

_RECORDER_BODY = r'''
import fcntl, json, os, sys, tempfile
record = {
    "argv_hex": [os.fsencode(a).hex() for a in sys.argv[1:]],
    "argv": [os.fsencode(a).decode("utf-8", "replace") for a in sys.argv[1:]],
    "env": {k: os.fsencode(v).decode("utf-8", "replace") for k, v in os.environ.items()},
    "cwd": os.getcwd(),
    "pid": os.getpid(),
    "ppid": os.getppid(),
}
with open(RECORDS, "ab") as out:
    fcntl.flock(out, fcntl.LOCK_EX)
    out.write(json.dumps(record).encode() + b"\n")
    out.flush()
    number = sum(1 for _ in open(RECORDS, "rb"))
if CHROMIUM:
    folder = os.path.dirname(RECORDS)
    log = os.open(os.path.join(folder, "chromium-%d.log" % number), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    os.dup2(log, 1)
    os.dup2(log, 2)
    profile = tempfile.mkdtemp(prefix="chromium-profile-", dir=folder)
    os.execv(CHROMIUM[0], CHROMIUM + ["--user-data-dir=" + profile] + [os.fsencode(a) for a in sys.argv[1:]])
'''


def _handler_script(records, chromium):
    # Appends one JSON line per invocation (arguments as hex bytes and as
    # text, environment, working directory, parent); the chromium kind then
    # hands the address to the browser.
    return ("#!/usr/bin/python3 -I\n"
            f"RECORDS = {str(records)!r}\n"
            f"CHROMIUM = {chromium!r}\n" + _RECORDER_BODY)


class Record:
    def __init__(self, data):
        self.data = data
        self.args = [bytes.fromhex(a) for a in data["argv_hex"]]
        self.env = data["env"]

    def __repr__(self):
        return f"Record(args={self.args!r})"


class UrlHandler:
    """A program registered as the default handler of http and https."""

    def __init__(self, session, kind, script, records):
        self.session = session
        self.kind = kind
        self.script = script
        self.records_path = records

    def records(self):
        if not self.records_path.exists():
            return []
        lines = self.records_path.read_bytes().splitlines()
        return [Record(json.loads(line)) for line in lines if line.strip()]

    def wait_for_records(self, n, timeout=DEFAULT_TIMEOUT):
        """Waits for at least n invocations and returns all records so far."""
        return wait_until(lambda: (lambda r: r if len(r) >= n else None)(self.records()), timeout,
                          what=f"{n} invocation(s) of the {self.kind} handler")

    def logs(self):
        """What chromium printed, one text per invocation."""
        folder = self.records_path.parent
        return [p.read_text(errors="replace") for p in sorted(folder.glob("chromium-*.log"))]

    def close(self):
        pass


CHROMIUM_FLAGS = (
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--no-default-browser-check", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--disable-extensions", "--disable-default-apps", "--disable-breakpad",
    "--disable-dev-shm-usage", "--no-proxy-server", "--password-store=basic", "--use-mock-keychain",
    "--disable-features=HttpsUpgrades,HttpsFirstBalancedModeAutoEnable,HttpsFirstModeV2ForEngagedSites,"
    "HttpsFirstModeIncognito,Translate,OptimizationHints,MediaRouter,DialMediaRouteProvider",
    "--dump-dom",
)


def register_url_handler(session, kind="recorder", server=None, hosts=()):
    """Makes a handler the default for x-scheme-handler/http and https in the
    session's own XDG folders, so that the real xdg-open runs it.

    kind "recorder": records each invocation (see UrlHandler.records).
    kind "chromium": records the invocation, then runs Debian's chromium
    headless on the address with each of hosts resolved to server (a
    LoopbackHTTPServer) and every other host unresolvable.
    """
    if kind not in ("recorder", "chromium"):
        raise ValueError(f"unknown handler kind {kind!r}")
    folder = session.tmp / f"handler-{kind}-{len(session._handlers)}"
    folder.mkdir()
    records = folder / "records.jsonl"
    chromium = None
    if kind == "chromium":
        require_programs(CHROMIUM)
        if server is None or not hosts:
            raise ValueError("the chromium handler needs a server and the hosts to map to it")
        rules = [f"MAP {host} 127.0.0.1:{server.port}" for host in hosts] + ["MAP * ~NOTFOUND"]
        chromium = [CHROMIUM, *CHROMIUM_FLAGS, "--host-resolver-rules=" + ", ".join(rules)]
    script = folder / f"yz-{kind}-handler"
    script.write_text(_handler_script(records, chromium))
    script.chmod(0o755)

    desktop_id = f"yz-e2e-{kind}-{len(session._handlers)}.desktop"
    applications = session.data_home / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    (applications / desktop_id).write_text(
        "[Desktop Entry]\n"
        "Type=Application\n"
        f"Name=Yanzhou e2e {kind}\n"
        f"Exec={script} %u\n"
        "NoDisplay=true\n"
        "Terminal=false\n"
        "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    (session.config_home / "mimeapps.list").write_text(
        "[Default Applications]\n"
        f"x-scheme-handler/http={desktop_id}\n"
        f"x-scheme-handler/https={desktop_id}\n")
    handler = UrlHandler(session, kind, script, records)
    session._handlers.append(handler)
    return handler


# ---------------------------------------------------------- loopback server

class LoopbackHTTPServer:
    """A threaded HTTP server on 127.0.0.1 that records each request line
    exactly as it arrived and answers a small HTML page."""

    PAGE = (b"<!DOCTYPE html><html><head><title>loopback</title></head>"
            b"<body><p id=\"ok\">loopback answer</p></body></html>")

    def __init__(self):
        self.requests = []  # (raw request line bytes without CRLF, headers dict)
        self._lock = threading.Lock()
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def handle_one_request(self):
                try:
                    self.raw_requestline = self.rfile.readline(65537)
                except OSError:
                    return
                if not self.raw_requestline:
                    self.close_connection = True
                    return
                line = self.raw_requestline.rstrip(b"\r\n")
                if not self.parse_request():
                    owner._record(line, {})
                    return
                owner._record(line, {k.lower(): v for k, v in self.headers.items()})
                self.send_response(200)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(owner.PAGE)))
                self.send_header("Connection", "close")
                self.end_headers()
                if self.command != "HEAD":
                    self.wfile.write(owner.PAGE)
                self.wfile.flush()
                self.close_connection = True

            def log_message(self, *args):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, kwargs={"poll_interval": 0.05},
                                        daemon=True)
        self._thread.start()

    def _record(self, line, headers):
        with self._lock:
            self.requests.append((line, headers))

    def request_lines(self):
        with self._lock:
            return [line for line, _ in self.requests]

    def wait_for_requests(self, n, timeout=DEFAULT_TIMEOUT):
        """Waits for at least n requests and returns all request lines so far."""
        return wait_until(lambda: (lambda r: r if len(r) >= n else None)(self.request_lines()), timeout,
                          what=f"{n} request(s) at the loopback server")

    def close(self):
        self._server.shutdown()
        self._server.server_close()
        self._thread.join(5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False


# ---------------------------------------------------------------- desktop panels
# The panels of the desktops whose notification areas speak the
# StatusNotifierItem protocol, started as their desktop starts them.

PANELS = ("xfce4-panel", "lxqt-panel", "mate-panel")
STATUS_NOTIFIER_WATCHER = "org.kde.StatusNotifierWatcher"


def bus_name_has_owner(session, name):
    """Whether a program owns the name on the session's bus."""
    result = session.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                          "org.freedesktop.DBus.NameHasOwner", f"string:{name}"], check=False)
    return result.returncode == 0 and b"boolean true" in result.stdout


def gdbus_call(session, destination, path, method, *args):
    """The reply of a method call on the session bus, as gdbus prints it."""
    result = session.run(["gdbus", "call", "--session", "--dest", destination, "--object-path", path,
                          "--method", method, "--", *args])
    return result.stdout.decode(errors="replace")


def status_notifier_items(session):
    """The items the session's StatusNotifierItem watcher has registered,
    as "bus-name/object-path" texts."""
    if not bus_name_has_owner(session, STATUS_NOTIFIER_WATCHER):
        return []
    reply = gdbus_call(session, STATUS_NOTIFIER_WATCHER, "/StatusNotifierWatcher",
                       "org.freedesktop.DBus.Properties.Get", STATUS_NOTIFIER_WATCHER,
                       "RegisteredStatusNotifierItems")
    return re.findall(r"'([^']+)'", reply)


def bus_name_pid(session, name):
    """The process that owns a name on the session bus, or None."""
    result = session.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                          "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID",
                          name], check=False)
    found = re.search(r"uint32 (\d+)", result.stdout.decode(errors="replace"))
    return int(found.group(1)) if found else None


def status_notifier_items_of(session, pid):
    """The StatusNotifierItems the watcher has registered for a process.
    Watchers list an item as its bus name and path, joined by "/" (KDE's)
    or "@/" (GNOME's AppIndicator)."""
    return [item for item in status_notifier_items(session)
            if bus_name_pid(session, re.split(r"@?/", item, maxsplit=1)[0]) == pid]


def status_notifier_host_registered(session):
    """Whether the session's watcher says a host shows its items."""
    if not bus_name_has_owner(session, STATUS_NOTIFIER_WATCHER):
        return False
    reply = gdbus_call(session, STATUS_NOTIFIER_WATCHER, "/StatusNotifierWatcher",
                       "org.freedesktop.DBus.Properties.Get", STATUS_NOTIFIER_WATCHER,
                       "IsStatusNotifierHostRegistered")
    return "true" in reply


def start_panel(session, name):
    """Starts a desktop panel with its default configuration (the session
    needs its session bus) and waits until its notification area is up.
    Started again after a stop, it is the new instance that is waited for."""
    if name not in PANELS:
        raise ValueError(f"unknown panel {name!r}; one of {PANELS}")
    require_programs(name, "dbus-send", "gdbus")
    if "DBUS_SESSION_BUS_ADDRESS" not in session.env:
        raise RuntimeError("a panel needs the session's bus: XSession(session_bus=True)")
    argv = [name]
    if name == "lxqt-panel":
        # Without these it finds no plugin, and so shows no tray.
        session.env["XDG_CONFIG_DIRS"] = "/etc:/etc/xdg:/usr/share"
        session.env["XDG_CURRENT_DESKTOP"] = "LXQt"
    proc = session.spawn_service(name, argv)
    session._wait_service(name, lambda: bus_name_has_owner(session, STATUS_NOTIFIER_WATCHER),
                          f"{name} to run the StatusNotifierItem watcher")
    return proc


def kill_tray(session):
    """Ends trayer as a crash would (SIGKILL) and waits until the
    notification area's selection has no owner."""
    kill_service(session, "trayer")
    wait_until(lambda: not selection_owner(session, "_NET_SYSTEM_TRAY_S0"),
               what="the _NET_SYSTEM_TRAY_S0 selection to lose its owner")


def kill_service(session, name):
    procs = [proc for service, proc in session._services if service == name and proc.poll() is None]
    if not procs:
        raise RuntimeError(f"{name} is not running")
    for proc in procs:
        proc.kill()
        proc.wait(timeout=10)


def kill_panel(session, name):
    """Ends a panel as a crash would (SIGKILL) and waits until its watcher has
    left the bus (its plugin helpers end with it)."""
    kill_service(session, name)
    wait_until(lambda: not bus_name_has_owner(session, STATUS_NOTIFIER_WATCHER),
               what=f"{name}'s watcher to leave the session bus")


# ------------------------------------------------------- loopback over TLS

class LoopbackHTTPSServer(LoopbackHTTPServer):
    """LoopbackHTTPServer behind TLS, with a throwaway self-signed
    certificate (made by openssl), for addresses that use https."""

    def __init__(self):
        require_programs("openssl")
        self._folder = Path(tempfile.mkdtemp(prefix="yz-e2e-tls-"))
        key, certificate = self._folder / "key.pem", self._folder / "certificate.pem"
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=loopback", "-keyout", str(key), "-out", str(certificate)],
                       check=True, capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        super().__init__()
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        # The same descriptor the serving thread waits on; nothing has
        # connected yet, since no handler knows the port.
        self._server.socket = context.wrap_socket(self._server.socket, server_side=True)

    def close(self):
        super().close()
        shutil.rmtree(self._folder, ignore_errors=True)


def register_https_url_handler(session, server, hosts):
    """register_url_handler's chromium kind for a LoopbackHTTPSServer: the
    browser also takes the server's self-signed certificate."""
    handler = register_url_handler(session, "chromium", server=server, hosts=hosts)
    script = handler.script.read_text()
    handler.script.write_text(script.replace("'--dump-dom'", "'--dump-dom', '--ignore-certificate-errors'"))
    return handler
