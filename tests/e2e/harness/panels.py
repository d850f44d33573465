"""The notification areas a test starts and ends beside the window manager:
the desktops' own panels (xfce4-panel, lxqt-panel, mate-panel, whose
notification areas speak the StatusNotifierItem protocol) and trayer."""

from .dbus import STATUS_NOTIFIER_WATCHER, bus_name_has_owner, status_notifier_host_registered
from .prerequisites import require_programs
from .waits import wait_until
from .windows import find_windows
from .xlib import selection_owner

PANELS = ("xfce4-panel", "lxqt-panel", "mate-panel")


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
    session.wait_for_service(name, lambda: bus_name_has_owner(session, STATUS_NOTIFIER_WATCHER),
                             f"{name} to run the StatusNotifierItem watcher")
    # The watcher's name comes early in a panel's start; its host and its
    # strip on the screen come once its plugins are in.
    session.wait_for_service(name, lambda: status_notifier_host_registered(session),
                             f"{name} to register its StatusNotifierItem host")
    session.wait_for_service(name, lambda: find_windows(session, pid=proc.pid),
                             f"{name}'s strip on the screen")
    return proc


def kill_tray(session):
    """Ends trayer as a crash would (SIGKILL) and waits until the
    notification area's selection has no owner."""
    session.kill_service("trayer")
    wait_until(lambda: not selection_owner(session, "_NET_SYSTEM_TRAY_S0"),
               what="the _NET_SYSTEM_TRAY_S0 selection to lose its owner")


def kill_panel(session, name):
    """Ends a panel as a crash would (SIGKILL) and waits until its watcher has
    left the bus (its plugin helpers end with it)."""
    session.kill_service(name)
    wait_until(lambda: not bus_name_has_owner(session, STATUS_NOTIFIER_WATCHER),
               what=f"{name}'s watcher to leave the session bus")

