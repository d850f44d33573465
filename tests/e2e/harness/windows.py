"""X windows as the tests see them, through xwininfo, xprop and xdotool:
geometry, properties, finding and waiting for windows, a window's top, and
what the window manager is asked to do with one."""

import contextlib
import re
import time
from dataclasses import dataclass

from .input import POINTER_ANSWER_TIME, act_until, click, drag, move_pointer
from .waits import DEFAULT_TIMEOUT, WaitTimeout, wait_until
from .xlib import send_wm_state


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

    def descendants(self):
        """Every window below this one, at any depth (xwininfo -tree)."""
        info = _xwininfo(self.session, self.id, "-tree")
        return [Window(self.session, int(found, 16)) for found in re.findall(r"^\s+(0x[0-9a-f]+)\s", info, re.M)]

    def frame_geometry(self):
        """The outer rectangle, decorations included, in root coordinates."""
        return self.toplevel().geometry()

    def map_state(self):
        """'IsViewable', 'IsUnMapped' or 'IsUnviewable'."""
        return _field(self._info(), "Map State")

    def is_iconic(self):
        """Whether the window manager has iconified (minimised) the window."""
        return "Iconic" in (self.property("WM_STATE") or "")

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

    def click_until(self, point, effect, what, button=1, timeout=DEFAULT_TIMEOUT, answer_time=POINTER_ANSWER_TIME):
        """Clicks a point (window coordinates) and waits for effect() to be
        truthy, returning its value. A busy window manager or a program
        still settling can lose a click; if the effect has not shown within
        answer_time the click is made once more. For clicks whose effect
        cannot happen twice (a window minimised, a list opened), never for
        one that would act again (a search)."""
        return act_until(lambda: self.click(*point, button=button), effect, what, timeout, answer_time)

    def drag(self, start, end, button=1, **kwargs):
        """Drags the window by one of its points (window coordinates). A busy
        window manager can miss the start of a drag; if the window has not
        moved once it has had time to, the drag is made once more. Callers
        still wait for where the window ends up (a drag that must not move
        the window is made twice, and then checked)."""
        before = self.geometry()
        with contextlib.suppress(WaitTimeout):
            act_until(lambda: drag(self.session, self.to_root(*start), self.to_root(*end), button=button, **kwargs),
                      lambda: self.geometry() != before, f"window {self.id:#x} to move under the pointer",
                      timeout=2 * POINTER_ANSWER_TIME)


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
                    predicate=None, timeout=DEFAULT_TIMEOUT, give_up=None, what=None):
    """Polls until exactly one window matches, and returns it. give_up() is
    called before each look and may raise to end the wait at once."""
    last = []

    def probe():
        nonlocal last
        if give_up:
            give_up()
        last = [w for w in find_windows(session, pid, name, wm_class, only_visible)
                if predicate is None or predicate(w)]
        return last[0] if len(last) == 1 else None
    try:
        return wait_until(probe, timeout, what=what or f"one window (pid={pid}, name={name!r}, class={wm_class!r})")
    except WaitTimeout as error:
        raise WaitTimeout(f"{error}; matching now: {last}") from None


def focused_window(session):
    out = session.run(["xdotool", "getwindowfocus", "-f"], check=False).stdout.split()
    return Window(session, int(out[0])) if out else None


def maximise(session, window):
    """Maximises a window as a taskbar's "Maximise" would."""
    send_wm_state(session, window.id, True, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")
