"""How each window manager and desktop shell is started in a session, as
its desktop starts it, and waited for until it manages the screen and has
settled."""

import json
import os
import re
import shutil
import subprocess
import urllib.parse
from pathlib import Path

from .dbus import bus_name_has_owner, gdbus_call, status_notifier_host_registered
from .processes import wait_for_idle
from .waits import wait_until
from .windows import Rect, root_property
from .xlib import selection_owner

# The second window manager, light and with no desktop behind it.
SECOND_WINDOW_MANAGER = "jwm"
WINDOW_MANAGERS = ("openbox", SECOND_WINDOW_MANAGER)
# The window managers of the mainstream desktops; large packages, used by the
# desktop matrix only. "mutter-wayland" is GNOME's Wayland session: mutter as
# a headless Wayland compositor, with X clients on its Xwayland, which then
# is the session's display (the Xvfb started first stays unused).
DESKTOP_WINDOW_MANAGERS = ("kwin_x11", "mutter", "xfwm4", "i3", "mutter-wayland", "awesome", "fvwm", "marco",
                           "herbstluftwm", "spectrwm", "twm", "dwm", "icewm")
# Whole desktop shells: the window manager with the desktop's own panels and
# notification area, started as their sessions start them.
DESKTOP_SHELLS = ("gnome-shell", "plasma", "cinnamon", "budgie", "gnome-shell-wayland", "plasma-wayland")
# The window managers that take no WM_S0 selection, only naming their
# _NET_SUPPORTING_WM_CHECK window.
WITHOUT_WM_S0 = ("awesome", "spectrwm", "dwm")
# The one that knows nothing of EWMH: no check window, no client list, no
# window states. That it manages the screen shows only in its hold on the
# root window's SubstructureRedirect.
WITHOUT_EWMH = "twm"
# spectrwm centres every floating window unless a rule of the user's lets
# the window say where it goes (the README's rule).
SPECTRWM_RULE = "quirk[yanzhou-search] = FLOAT + ANYWHERE"
# The shells' processes that are busy for a while after a new window.
SETTLING = ("gnome-shell", "kwin_x11", "kwin_wayland", "plasmashell", "cinnamon", "budgie-wm", "budgie-panel")


def programs_needed(window_manager):
    """The programs a session with this window manager or shell runs."""
    if window_manager == "mutter-wayland":
        return ["mutter", "Xwayland"]
    if window_manager == "gnome-shell":
        return ["gnome-shell", "gsettings", "dbus-daemon"]
    if window_manager == "gnome-shell-wayland":
        return ["gnome-shell", "gsettings", "dbus-daemon", "gdbus", "Xwayland"]
    if window_manager == "plasma":
        return ["kwin_x11", "plasmashell", "kded5", "gdbus"]
    if window_manager == "plasma-wayland":
        return ["kwin_wayland", "Xwayland", "plasmashell", "kded5", "gdbus", KACTIVITYMANAGERD, fake_pointer()]
    if window_manager == "cinnamon":
        return ["cinnamon", "dbus-daemon"]
    if window_manager == "budgie":
        return ["budgie-wm", "budgie-panel", "dbus-daemon"]
    return [window_manager] if window_manager else []


def redirects_root(session):
    """Whether some client, a window manager, holds SubstructureRedirect on
    the root window (only one may)."""
    events = session.run(["xwininfo", "-root", "-events"]).stdout.decode(errors="replace")
    return "SubstructureRedirect" in events.split("Do not propagate")[0]


def has_check_window(session):
    """Whether a window manager has named its _NET_SUPPORTING_WM_CHECK window."""
    check = root_property(session, "_NET_SUPPORTING_WM_CHECK")
    return check is not None and check.startswith("window id")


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


def start_window_manager(session):
    """Starts the session's window manager or shell and waits until it is ready."""
    name = session.window_manager
    if name in DESKTOP_WINDOW_MANAGERS:
        _start_desktop_window_manager(session)
        return
    if name == "gnome-shell":
        _start_gnome_shell(session)
        return
    if name == "plasma":
        _start_plasma(session)
        return
    if name == "cinnamon":
        _start_cinnamon(session)
        return
    if name == "gnome-shell-wayland":
        _start_gnome_shell_wayland(session)
        return
    if name == "plasma-wayland":
        _start_plasma_wayland(session)
        return
    if name == "budgie":
        _start_budgie(session)
        return
    if name == "openbox":
        rc = session.tmp / "openbox-rc.xml"
        rc.write_text(_OPENBOX_RC)
        argv = ["openbox", "--config-file", str(rc)]
    else:
        rc = session.tmp / "jwmrc"
        rc.write_text(_JWM_RC)
        argv = ["jwm", "-f", str(rc)]
    session.spawn_service(name, argv)
    session.wait_for_service(name, session.manages_screen, f"{name} to manage the screen")


# ------------------------------------------------ desktop window managers

def _start_desktop_window_manager(session):
    """Starts KWin, mutter, xfwm4 or i3 the way their desktops do, and
    waits until it manages the screen and has settled: the compositing
    ones spend seconds setting up after they own the screen, and a
    window mapped meanwhile may be placed by half-started code."""
    name = session.window_manager
    if name == "mutter-wayland":
        _start_wayland_session(session)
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
    elif name in ("dwm", "icewm"):
        argv = [name]
    elif name == "fvwm":
        # With no configuration of its own in HOME fvwm reads the system one.
        argv = ["fvwm"]
    elif name == "spectrwm":
        # The stock configuration plus the README's rule: without it every
        # floating window is centred.
        config = session.config_home / "spectrwm" / "spectrwm.conf"
        config.parent.mkdir(exist_ok=True)
        config.write_text(SPECTRWM_RULE + "\n")
        argv = ["spectrwm"]
    elif name == "twm":
        # The stock configuration, placing new windows itself: by default
        # twm asks the user to place each one, holding the whole server
        # until a click (the bar says where it goes, so only helpers such
        # as a tray would wait). trayer, standing in for a notification
        # area, goes untitled, or its title would push it off the bottom.
        config = session.tmp / "twmrc"
        config.write_text(Path("/etc/X11/twm/system.twmrc").read_text()
                          + '\nRandomPlacement\nNoTitle { "trayer" "panel" }\n')
        argv = ["twm", "-f", str(config)]
    else:
        # The stock configuration minus its first-run wizard, which
        # would otherwise ask for a key layout in a window of its own.
        config = session.tmp / "i3-config"
        stock = Path("/etc/i3/config").read_text()
        config.write_text("\n".join(line for line in stock.splitlines()
                                    if "i3-config-wizard" not in line) + "\n")
        argv = ["i3", "-c", str(config)]
    proc = session.spawn_service(name, argv)
    session.wait_for_service(name, session.manages_screen, f"{name} to manage the screen")
    wait_for_idle(proc.pid, what=f"{name} to settle")
    if name == "herbstluftwm":
        # Its autostart script sets the rules (a window of fixed size
        # floats) after the window manager has taken the screen.
        session.wait_for_service(name, lambda: "fixedsize" in session.run(
            ["herbstclient", "list_rules"], check=False).stdout.decode(errors="replace"),
            "herbstluftwm's autostart rules")


def _start_wayland_session(session):
    env = {k: v for k, v in session.env.items() if k not in ("DISPLAY", "XAUTHORITY")}
    width, height = session.size
    log = session.service_log("mutter-wayland")
    proc = session.spawn_service("mutter-wayland", ["mutter", "--wayland", "--headless", "--virtual-monitor",
                                                    f"{width}x{height}", "--sm-disable"], env=env)
    _use_xwayland_display(session, "mutter-wayland", log)
    session.wait_for_service("mutter-wayland", lambda: has_check_window(session),
                             "mutter to manage Xwayland's screen")
    wait_for_idle(proc.pid, what="mutter to settle")


# ------------------------------------------------------- desktop shells

def _start_private_system_bus(session):
    """A system bus with nothing on it: the shells' login-manager and
    network code looks for one."""
    system_socket = session.tmp / "system-bus"
    config = session.tmp / "system-bus.conf"
    config.write_text(_PRIVATE_SYSTEM_BUS_CONF.format(address=f"unix:path={system_socket}"))
    session.spawn_service("system-bus", ["dbus-daemon", "--nofork", "--nopidfile", f"--config-file={config}"])
    session.wait_for_service("system-bus", system_socket.exists, "the private system bus socket")
    session.env["DBUS_SYSTEM_BUS_ADDRESS"] = f"unix:path={system_socket}"


# An extension of the test's own that lets org.gnome.Shell.Eval run, and so
# the test's pointer and screenshots, as GNOME's development tools do.
_UNSAFE_MODE_EXTENSION = "yz-test-unsafe-mode@yanzhou-search"
_UNSAFE_MODE_METADATA = ('{"uuid": "%s", "name": "Test: unsafe mode", "description": "Lets tests call Eval.",'
                         ' "shell-version": ["43", "44"]}' % _UNSAFE_MODE_EXTENSION)
_UNSAFE_MODE_SCRIPT = """function init() {}
function enable() { global.context.unsafe_mode = true; }
function disable() { global.context.unsafe_mode = false; }
"""


def _configure_gnome_shell(session, *extensions):
    for key, value in (("disable-user-extensions", "false"),
                       ("enabled-extensions", repr(["ubuntu-appindicators@ubuntu.com", *extensions])),
                       ("welcome-dialog-last-shown-version", "'99'")):
        session.run(["gsettings", "set", "org.gnome.shell", key, value])
    # Its first banner ("Screen Lock disabled") would lie over the bar.
    session.run(["gsettings", "set", "org.gnome.desktop.notifications", "show-banners", "false"])


def _start_gnome_shell_wayland(session):
    """GNOME Shell's Wayland session, headless on a virtual monitor, with
    X clients on its Xwayland, which then is the session's display. The
    pointer a user moves is the compositor's own (Xwayland's XTEST pointer
    never reaches it): session.compositor drives it."""
    _start_private_system_bus(session)
    extension = session.data_home / "gnome-shell" / "extensions" / _UNSAFE_MODE_EXTENSION
    extension.mkdir(parents=True)
    (extension / "metadata.json").write_text(_UNSAFE_MODE_METADATA)
    (extension / "extension.js").write_text(_UNSAFE_MODE_SCRIPT)
    _configure_gnome_shell(session, _UNSAFE_MODE_EXTENSION)
    env = {k: v for k, v in session.env.items() if k not in ("DISPLAY", "XAUTHORITY")}
    env.update(XDG_CURRENT_DESKTOP="GNOME", XDG_SESSION_TYPE="wayland", LIBGL_ALWAYS_SOFTWARE="1")
    width, height = session.size
    log = session.service_log("gnome-shell")
    proc = session.spawn_service("gnome-shell", ["gnome-shell", "--wayland", "--headless", "--virtual-monitor",
                                                 f"{width}x{height}", "--sm-disable"], env=env)
    _use_xwayland_display(session, "gnome-shell", log)
    session.env["XDG_CURRENT_DESKTOP"] = "GNOME"
    session.wait_for_service("gnome-shell", lambda: has_check_window(session),
                             "gnome-shell to manage Xwayland's screen")
    session.compositor = GnomeShellCompositor(session)
    session.wait_for_service("gnome-shell", lambda: status_notifier_host_registered(session),
                             "the AppIndicator extension's StatusNotifierItem watcher")
    wait_for_idle(proc.pid, what="gnome-shell to settle")
    session.compositor.leave_overview()
    wait_for_idle(proc.pid, what="gnome-shell to leave the overview")


def _use_xwayland_display(session, service, log):
    """Makes the compositor's Xwayland, named in its log, the session's
    display, with the cookie it keeps in the runtime folder."""
    found = session.wait_for_service(service, lambda: re.search(
        r"Using public X11 display (:\d+)", log.read_text(errors="replace")), f"{service}'s Xwayland display")
    auth = wait_until(lambda: sorted(session.runtime_dir.glob(".mutter-Xwaylandauth*")),
                      what=f"{service}'s Xwayland cookie")[0]
    subprocess.run(["xauth", "-q", "-f", str(session.xauthority), "merge", str(auth)], check=True,
                   env=session.env, stdin=subprocess.DEVNULL)
    session.display = found.group(1)
    session.env["DISPLAY"] = session.display


class GnomeShellCompositor:
    """GNOME Shell's own pointer and screen, through org.gnome.Shell.Eval:
    a Clutter virtual pointer, moved relatively as a mouse moves (mutter
    sends no leave for an absolute jump), and the shell's screenshots."""

    def __init__(self, session):
        self.session = session
        wait_until(lambda: self._try_eval("true") == "true", what="org.gnome.Shell.Eval to run (unsafe mode)")
        self._eval("const Clutter = imports.gi.Clutter; global._yzTestPointer = Clutter.get_default_backend()"
                   ".get_default_seat().create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE); true")

    def _try_eval(self, script):
        result = self.session.run(["gdbus", "call", "--session", "--dest", "org.gnome.Shell", "--object-path",
                                   "/org/gnome/Shell", "--method", "org.gnome.Shell.Eval", script], check=False)
        found = re.match(r"\(true, '(.*)'\)", result.stdout.decode(errors="replace").strip())
        return found.group(1).strip('"') if found else None

    def _eval(self, script):
        value = self._try_eval(script)
        if value is None:
            raise RuntimeError(f"org.gnome.Shell.Eval failed: {script}")
        return value

    def leave_overview(self):
        self._eval("Main.overview.hide(); true")
        wait_until(lambda: self._eval("Main.overview.visible") == "false", what="the shell to leave the overview")

    def pointer_position(self):
        x, y = self._eval("global.get_pointer().slice(0, 2).join(' ')").split()
        return int(x), int(y)

    def move_pointer(self, x, y):
        # The shell clamps the pointer to the screen and may round a move;
        # a second relative move corrects the first.
        for _ in range(3):
            px, py = self.pointer_position()
            if (px, py) == (x, y):
                return
            self._eval(f"global._yzTestPointer.notify_relative_motion(imports.gi.GLib.get_monotonic_time(), "
                       f"{x - px}, {y - py}); true")
        wait_until(lambda: self.pointer_position() == (x, y), timeout=5, what=f"the shell's pointer at {x},{y}")

    def button(self, button, down):
        state = "PRESSED" if down else "RELEASED"
        self._eval(f"global._yzTestPointer.notify_button(imports.gi.GLib.get_monotonic_time(), {button}, "
                   f"imports.gi.Clutter.ButtonState.{state}); true")

    def status_icon(self, item):
        """What the top bar shows for a StatusNotifierItem (the watcher's
        name of it, as the AppIndicator extension keys it): its place as
        (x, y, width, height), and its menu's items as (label, place) while
        the menu is open, else None."""
        script = (f"const a = Main.panel.statusArea['appindicator-{item}']; const box = o => "
                  "[...o.get_transformed_position(), ...o.get_transformed_size()].map(Math.round); "
                  "encodeURIComponent(JSON.stringify(a ? [box(a), a.menu.isOpen ? "
                  "a.menu._getMenuItems().map(i => [i.label.text, box(i)]) : null] : null))")
        found = json.loads(urllib.parse.unquote(self._eval(script)))
        if found is None:
            return None
        place, items = found
        return tuple(place), items and [(label, tuple(box)) for label, box in items]

    def screenshot(self, path):
        reply = gdbus_call(self.session, "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                           "org.gnome.Shell.Screenshot.Screenshot", "false", "false", str(path))
        if not reply.startswith("(true"):
            raise RuntimeError(f"the shell took no screenshot: {reply}")
        return path


def _start_cinnamon(session):
    """Cinnamon as its session starts it: one process, mutter's window
    manager with the panel along the bottom and its notification area (an
    XEmbed tray) in it."""
    _start_private_system_bus(session)
    session.env["XDG_CURRENT_DESKTOP"] = "X-Cinnamon"
    session.env["XDG_SESSION_TYPE"] = "x11"
    proc = session.spawn_service("cinnamon", ["cinnamon", "--replace"],
                                 env=dict(session.env, LIBGL_ALWAYS_SOFTWARE="1"))
    session.wait_for_service("cinnamon", session.manages_screen, "cinnamon to manage the screen")
    session.wait_for_service("cinnamon", lambda: selection_owner(session, "_NET_SYSTEM_TRAY_S0"),
                             "cinnamon's notification area")
    wait_for_idle(proc.pid, what="cinnamon to settle")


def _start_budgie(session):
    """Budgie as its session starts it: budgie-wm (mutter's), then
    budgie-panel with its bottom panel and its XEmbed tray."""
    _start_private_system_bus(session)
    session.env["XDG_CURRENT_DESKTOP"] = "Budgie:GNOME"
    session.env["XDG_SESSION_TYPE"] = "x11"
    wm = session.spawn_service("budgie-wm", ["budgie-wm", "--replace"])
    session.wait_for_service("budgie-wm", session.manages_screen, "budgie-wm to manage the screen")
    wait_for_idle(wm.pid, what="budgie-wm to settle")
    panel = session.spawn_service("budgie-panel", ["budgie-panel", "--replace"])
    session.wait_for_service("budgie-panel", lambda: selection_owner(session, "_NET_SYSTEM_TRAY_S0"),
                             "budgie-panel's notification area")
    wait_for_idle(panel.pid, what="budgie-panel to settle")


def _start_gnome_shell(session):
    """GNOME Shell on X11 with software GL and Debian's AppIndicator
    extension as the notification area. Its login-manager code needs a
    system bus: an empty private one is enough. It starts in the
    overview, which Escape leaves."""
    _start_private_system_bus(session)
    session.env["XDG_CURRENT_DESKTOP"] = "GNOME"
    session.env["XDG_SESSION_TYPE"] = "x11"
    _configure_gnome_shell(session)
    restart_gnome_shell(session)


def restart_gnome_shell(session):
    """Starts GNOME Shell, ending the one running if any (as a crash and
    the session's restart of it would), and waits until it manages the
    screen, its notification area is back and it has left the overview.
    (Started with --replace while the old one runs, the old one deletes
    the new one's _NET_SUPPORTING_WM_CHECK as it leaves.)"""
    session.stop_service("gnome-shell")
    proc = session.spawn_service("gnome-shell", ["gnome-shell", "--x11", "--replace", "--sm-disable"],
                                 env=dict(session.env, LIBGL_ALWAYS_SOFTWARE="1"))
    session.wait_for_service("gnome-shell", session.manages_screen, "gnome-shell to manage the screen")
    session.wait_for_service("gnome-shell", lambda: status_notifier_host_registered(session),
                             "the AppIndicator extension's StatusNotifierItem watcher")
    wait_for_idle(proc.pid, what="gnome-shell to settle")
    session.run(["xdotool", "key", "Escape"])
    wait_for_idle(proc.pid, what="gnome-shell to leave the overview")
    return proc


def _start_plasma(session):
    """KDE Plasma as startplasma starts it, less the session manager:
    KWin, kded5 with the StatusNotifierItem watcher that startplasma has it
    load, and plasmashell with its panel along the bottom."""
    session.env["XDG_CURRENT_DESKTOP"] = "KDE"
    session.env["KDE_SESSION_VERSION"] = "5"
    session.env["KDE_FULL_SESSION"] = "true"
    kwin = session.spawn_service("kwin_x11", ["kwin_x11", "--replace"])
    session.wait_for_service("kwin_x11", session.manages_screen, "kwin_x11 to manage the screen")
    wait_for_idle(kwin.pid, what="kwin_x11 to settle")
    session.spawn_service("kded5", ["kded5"])
    session.wait_for_service("kded5", lambda: bus_name_has_owner(session, "org.kde.kded5"),
                             "kded5 on the session bus")
    session.run(["gdbus", "call", "--session", "--dest", "org.kde.kded5", "--object-path", "/kded",
                 "--method", "org.kde.kded5.loadModule", "statusnotifierwatcher"])
    start_plasmashell(session)


def start_plasmashell(session):
    """Starts Plasma's shell and waits until its notification area has
    registered as the watcher's host."""
    proc = session.spawn_service("plasmashell", ["plasmashell", "--no-respawn"])
    session.wait_for_service("plasmashell", lambda: status_notifier_host_registered(session),
                             "plasmashell's notification area to register as a host")
    wait_for_idle(proc.pid, what="plasmashell to settle")
    return proc



# Plasma's activity manager, which plasmashell cannot start without, lives
# outside PATH, in the architecture's libexec folder.
KACTIVITYMANAGERD = str(next(iter(sorted(Path("/usr/lib").glob("*/libexec/kactivitymanagerd"))),
                             "kactivitymanagerd"))
# KWin offers its fake-input protocol only to programs whose desktop entry
# asks for it.
_FAKE_POINTER_ENTRY = """[Desktop Entry]
Type=Application
Name=Test pointer
Exec={path}
NoDisplay=true
X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input
"""
# Run by KWin once its Xwayland is up, with that display in its environment.
_TELL_DISPLAY = """#!/bin/sh
echo "$DISPLAY" > "$1.new" && mv "$1.new" "$1"
"""


def fake_pointer():
    """The tests' pointer for KWin's Wayland session (tests/desktops/fake_pointer)."""
    return os.environ.get("YZ_FAKE_POINTER") or "fake-pointer"


def _start_plasma_wayland(session):
    """KDE Plasma's Wayland session as startplasma-wayland starts it, less
    the session manager: kwin_wayland on a virtual output with its
    Xwayland, which then is the session's display, kded5 with the
    StatusNotifierItem watcher, the activity manager and plasmashell. The
    pointer a user moves is KWin's own: session.compositor drives it."""
    _start_private_system_bus(session)
    entry = session.data_home / "applications" / "yz-fake-pointer.desktop"
    entry.parent.mkdir(parents=True, exist_ok=True)
    entry.write_text(_FAKE_POINTER_ENTRY.format(path=shutil.which(fake_pointer())))
    # kwin_wayland carries cap_sys_resource, which a container refuses to
    # grant ("Operation not permitted"); a copy (cp drops file
    # capabilities) of the same name runs.
    kwin = session.tmp / "bin" / "kwin_wayland"
    kwin.parent.mkdir()
    shutil.copy(shutil.which("kwin_wayland"), kwin)
    tell = session.tmp / "tell-display"
    tell.write_text(_TELL_DISPLAY)
    tell.chmod(0o755)
    told = session.tmp / "xwayland-display"

    session.env.update(XDG_CURRENT_DESKTOP="KDE", KDE_SESSION_VERSION="5", KDE_FULL_SESSION="true",
                       XDG_SESSION_TYPE="wayland", WAYLAND_DISPLAY="wayland-kde")
    env = {k: v for k, v in session.env.items() if k not in ("DISPLAY", "XAUTHORITY")}
    width, height = session.size
    proc = session.spawn_service("kwin_wayland", [
        str(kwin), "--virtual", "--xwayland", "--width", str(width), "--height", str(height),
        "--socket", "wayland-kde", "--no-lockscreen", "--no-global-shortcuts", f"{tell} {told}"], env=env)
    display = session.wait_for_service("kwin_wayland", lambda: told.exists() and told.read_text().strip(),
                                       "kwin_wayland's Xwayland display")
    session.display = display
    session.env["DISPLAY"] = display
    session.wait_for_service("kwin_wayland", lambda: has_check_window(session), "KWin to manage Xwayland's screen")
    wait_for_idle(proc.pid, what="kwin_wayland to settle")
    session.compositor = KWinCompositor(session)

    session.spawn_service("kded5", ["kded5"])
    session.wait_for_service("kded5", lambda: bus_name_has_owner(session, "org.kde.kded5"), "kded5 on the session bus")
    session.run(["gdbus", "call", "--session", "--dest", "org.kde.kded5", "--object-path", "/kded",
                 "--method", "org.kde.kded5.loadModule", "statusnotifierwatcher"])
    session.spawn_service("kactivitymanagerd", [KACTIVITYMANAGERD])
    session.wait_for_service("kactivitymanagerd", lambda: bus_name_has_owner(session, "org.kde.ActivityManager"),
                             "the activity manager on the session bus")
    start_plasmashell(session)


# A KWin script that prints KWin's windows to KWin's log, each line
# starting with its own mark, and a last line to say it is done.
_LIST_WINDOWS = """const windows = workspace.clientList();
for (let i = 0; i < windows.length; i++) {
    const w = windows[i], g = w.frameGeometry;
    print("%(mark)s " + JSON.stringify([w.resourceClass, w.dock, w.popupWindow, g.x, g.y, g.width, g.height]));
}
print("%(mark)s done");
"""
# plasmashell's scripting: the notification area's place in its panel.
# (Its lists are no JavaScript arrays.)
_SYSTEM_TRAY_IN_PANEL = """let place = null;
const all = panels();
for (let i = 0; i < all.length; i++) {
    const widgets = all[i].widgets("org.kde.plasma.systemtray");
    if (widgets.length) {
        const g = widgets[0].geometry;
        place = [g.x, g.y, g.width, g.height];
    }
}
print(JSON.stringify(place));
"""


class KWinCompositor:
    """KWin's own pointer, through its fake-input protocol: the
    fake-pointer helper keeps one connection for the session and answers
    each command once KWin has taken it. KWin reports no pointer position
    to clients, so the one last set is the one known. Its windows, the
    Wayland ones too, come from a KWin script."""

    def __init__(self, session):
        self.session = session
        self.proc = session.spawn_service("fake-pointer", [fake_pointer()], pipes=True)
        self._position = None
        self._scripts = 0
        self._expect("ready")

    def windows(self):
        """KWin's windows as (resource class, is a dock, is a popup, Rect)."""
        self._scripts += 1
        mark = f"yz-windows-{self._scripts}"
        script = self.session.tmp / f"{mark}.js"
        script.write_text(_LIST_WINDOWS % {"mark": mark})
        log = self.session.service_log("kwin_wayland")
        gdbus_call(self.session, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.loadScript", str(script), mark)
        gdbus_call(self.session, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.start")

        def printed():
            lines = [line.split(mark + " ", 1)[1] for line in log.read_text(errors="replace").splitlines()
                     if mark + " " in line]
            return lines if lines and lines[-1] == "done" else None
        lines = wait_until(printed, what=f"KWin to run its script {script}")
        gdbus_call(self.session, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting.unloadScript", mark)
        return [(name, dock, popup, Rect(*place)) for name, dock, popup, *place in map(json.loads, lines[:-1])]

    def plasma_system_tray(self):
        """Where plasmashell's notification area is on the screen: its
        place in the panel, from plasmashell's scripting, offset by the
        panel's window."""
        reply = gdbus_call(self.session, "org.kde.plasmashell", "/PlasmaShell",
                           "org.kde.PlasmaShell.evaluateScript", _SYSTEM_TRAY_IN_PANEL)
        found = re.match(r"\('(.*)',\)", reply.strip())
        place = json.loads(found.group(1)) if found else None
        if place is None:
            raise RuntimeError(f"plasmashell shows no notification area: {reply}")
        (panel,) = [rect for name, dock, _, rect in self.windows() if name == "org.kde.plasmashell" and dock]
        x, y, width, height = (round(value) for value in place)
        return Rect(panel.x + x, panel.y + y, width, height)

    def _expect(self, answer):
        line = self.proc.stdout.readline().decode(errors="replace").strip()
        if line != answer:
            raise RuntimeError(f"fake-pointer answered {line!r}, not {answer!r}; its log: "
                               + self.session.service_log("fake-pointer").read_text(errors="replace"))

    def _send(self, command):
        self.proc.stdin.write(command.encode() + b"\n")
        self.proc.stdin.flush()
        self._expect("ok")

    def pointer_position(self):
        return self._position

    def move_pointer(self, x, y):
        self._send(f"move {x} {y}")
        self._position = (x, y)

    def button(self, button, down):
        self._send(f"button {button} {'press' if down else 'release'}")
