"""The tray menu where a StatusNotifierItem host asks for it. Hosts that do
not draw an item's menu themselves (swaybar) call the item's
ContextMenu(x, y) with the screen point where the menu belongs; the bar
opens its own menu there, not at the X pointer, which under XWayland may be
anywhere. Driven through a real watcher and host (a desktop panel on a
private Xvfb and session bus), with the call made over D-Bus as swaybar
makes it. Needs YZ_BAR (set by CTest when the build has yanzhou-search)."""

import re
import unittest

from harness import (
    Rect, XSession, click, find_windows, gdbus_call, move_pointer, press_keys, require_bar, missing_programs,
    start_panel, status_notifier_items_of, wait_until, run_bar)
from bar_layout import MINIMISE_BUTTON
from bar_texts import BAR_TITLE, MENU_IN_TRAY, TRAY_TOOLTIP

ITEM_INTERFACE = "org.kde.StatusNotifierItem"
MENU_ITEMS = len(MENU_IN_TRAY)
N1, N2, N4 = range(MENU_ITEMS)
# Where the X pointer waits, away from every point asked for (the issue's).
POINTER = (640, 500)


def _distance(rect, x, y):
    """How far the point x, y lies outside rect (0 inside)."""
    dx = max(rect.x - x, 0, x - (rect.x + rect.width - 1))
    dy = max(rect.y - y, 0, y - (rect.y + rect.height - 1))
    return max(dx, dy)


class ContextMenuTests:
    """The scenario for one panel; the panel is the subclass's."""
    panel = None

    def setUp(self):
        missing = missing_programs([self.panel, "gdbus", "dbus-send", "dbus-monitor", "openbox", "xwininfo"])
        if missing:
            self.skipTest(f"not installed: {', '.join(missing)}")
        self.bar_path = require_bar()
        self.session = self.enterContext(XSession(window_manager="openbox", session_bus=True))

    def minimise(self, bar, window):
        """The minimise button; returns the item's bus name and path."""
        window.click(*MINIMISE_BUTTON)
        wait_until(lambda: not window.is_mapped(), what="the bar to leave the screen")
        items = wait_until(lambda: status_notifier_items_of(self.session, bar.pid),
                           what=f"the bar's item registered with {self.panel}")
        self.assertEqual(len(items), 1, items)
        # KDE's watcher lists "name/path", GNOME's "name@/path".
        service, path = re.split(r"@?/", items[0], maxsplit=1)
        return service, "/" + path

    def watch_item_signals(self):
        """Starts recording the items' signals on the session bus; returns
        the record's path once the recorder listens."""
        self.session.spawn_service("dbus-monitor", [
            "dbus-monitor", "--session", f"type='signal',interface='{ITEM_INTERFACE}'",
            # Its own name taken away as it turns monitor: it listens.
            "type='signal',sender='org.freedesktop.DBus',member='NameLost'"])
        record = self.session.tmp / "dbus-monitor.log"
        wait_until(lambda: record.exists() and "member=NameLost" in record.read_text(errors="replace"),
                   what="dbus-monitor to listen")
        return record

    def call(self, item, method, *args):
        service, path = item
        return gdbus_call(self.session, service, path, method, *args)

    def menus(self, bar):
        """The bar's pop-up windows on the root: override-redirect, mapped,
        not reparented by the window manager."""
        found = []
        for window in find_windows(self.session, pid=bar.pid):
            info = self.session.run(["xwininfo", "-id", str(window.id)], check=False).stdout.decode(errors="replace")
            try:
                if "Override Redirect State: yes" in info and window.toplevel() == window:
                    found.append(window)
            except LookupError:
                continue  # gone meanwhile
        return found

    def ask_for_menu(self, bar, item, x, y):
        """ContextMenu(x, y) on the item, with the X pointer far from x, y;
        returns the menu window once it is up."""
        move_pointer(self.session, *POINTER)
        self.assertEqual(self.menus(bar), [])
        self.call(item, f"{ITEM_INTERFACE}.ContextMenu", str(x), str(y))
        return wait_until(lambda: (lambda found: found[0] if len(found) == 1 else None)(self.menus(bar)),
                          what=f"the bar's menu after ContextMenu({x}, {y})")

    def assert_menu_at(self, menu, x, y, within=24):
        at = menu.geometry()
        screen = Rect(0, 0, *self.session.size)
        self.assertTrue(screen.contains(at.x, at.y) and
                        screen.contains(at.x + at.width - 1, at.y + at.height - 1), f"menu at {at} off the screen")
        self.assertLessEqual(_distance(at, x, y), within, f"menu at {at}, asked for at {x},{y}")
        self.assertGreater(_distance(at, *POINTER), 100, f"menu at {at}, beside the pointer at {POINTER}")
        return at

    def choose(self, menu, item):
        at = menu.geometry()
        click(self.session, at.x + at.width // 2, at.y + at.height * (2 * item + 1) // (2 * MENU_ITEMS))

    def test_the_menu_opens_where_the_host_asks_and_works(self):
        session = self.session
        start_panel(session, self.panel)
        bar = run_bar(session)
        window = bar.wait_for_window(name=BAR_TITLE)
        signals = self.watch_item_signals()
        item = self.minimise(bar, window)

        # The item's signals still reach the bus from its path: the menu
        # it is given once shown is announced.
        new_menu = f"sender={item[0]} -> destination=(null destination)"
        wait_until(lambda: any(new_menu in line and f"path={item[1]}; interface={ITEM_INTERFACE}; member=NewMenu"
                               in line for line in signals.read_text(errors="replace").splitlines()),
                   what="the item's NewMenu signal")

        # What the host reads of the item still comes from Qt's item.
        everything = self.call(item, "org.freedesktop.DBus.Properties.GetAll", ITEM_INTERFACE)
        self.assertIn(TRAY_TOOLTIP, everything)
        self.assertIn("'IconPixmap': <[(", everything)
        self.assertIn("'Menu': <objectpath '/MenuBar'>", everything)
        self.assertIn("'Status': <'Active'>", everything)
        self.assertIn(TRAY_TOOLTIP, self.call(item, "org.freedesktop.DBus.Properties.Get", ITEM_INTERFACE, "ToolTip"))
        introspection = self.call(item, "org.freedesktop.DBus.Introspectable.Introspect")
        self.assertIn('<method name="ContextMenu">', introspection)

        # Exactly at the point, where the menu fits there; Escape closes it
        # and the bar stays in the tray.
        menu = self.ask_for_menu(bar, item, 100, 200)
        at = self.assert_menu_at(menu, 100, 200)
        self.assertEqual((at.x, at.y), (100, 200))
        press_keys(session, "Escape")
        wait_until(lambda: not menu.is_mapped(), what="Escape to close the menu")
        self.assertFalse(window.is_mapped())

        # A point far off the screen: the menu at the nearest corner (a
        # panel's width from it at most).
        width, height = session.size
        for (x, y), corner in (((2**31 - 1, 2**31 - 1), (width - 1, height - 1)), ((-2**31, -2**31), (0, 0))):
            with self.subTest(x=x, y=y):
                menu = self.ask_for_menu(bar, item, x, y)
                self.assert_menu_at(menu, *corner, within=48)
                press_keys(session, "Escape")
                wait_until(lambda: not menu.is_mapped(), what="Escape to close the menu")

        # By the screen's corner the menu stays on the screen, beside the
        # point; N1 brings the bar back.
        menu = self.ask_for_menu(bar, item, width - 10, height - 10)
        self.assert_menu_at(menu, width - 10, height - 10)
        self.choose(menu, N1)
        wait_until(window.is_mapped, what="N1 to bring the bar back")
        wait_until(lambda: not status_notifier_items_of(session, bar.pid), what="the item to leave the panel")

        # Shown again, the item still answers with its point; N4 ends the
        # program.
        item = self.minimise(bar, window)
        menu = self.ask_for_menu(bar, item, 300, 150)
        at = self.assert_menu_at(menu, 300, 150)
        self.assertEqual((at.x, at.y), (300, 150))
        self.choose(menu, N4)
        self.assertEqual(bar.wait(), 0)
        self.assertEqual(bar.stderr, "")


class XfcePanelContextMenuTest(ContextMenuTests, unittest.TestCase):
    panel = "xfce4-panel"


class LxqtPanelContextMenuTest(ContextMenuTests, unittest.TestCase):
    panel = "lxqt-panel"


if __name__ == "__main__":
    unittest.main()
