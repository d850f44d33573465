"""The session bus, through dbus-send and gdbus: who owns a name, method
calls, and what the StatusNotifierItem watcher has registered."""

import re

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
