"""The bar's tray in the notification areas of the desktops' own panels:
xfce4-panel's systray (Xfce), lxqt-panel's status notifier (LXQt) and
mate-panel's notification area (MATE). All three speak the
StatusNotifierItem protocol and draw the icon's menu themselves, as
KDE Plasma and GNOME's AppIndicator extension do. Driven as a user drives
them: a right click on the icon in the panel, a click on the item in the menu
the panel draws; the panel killed while the bar is in it; the program started
a second time. Needs YZ_BAR (set by CTest when the build has yanzhou-search)."""

import os
import re
import signal
import time
import unittest

from harness import (
    STATUS_NOTIFIER_WATCHER, bus_name_pid, PngImage, XSession, click, find_windows, gdbus_call, kill_panel,
    logo_folder, missing_programs, move_pointer, require_bar, root_property, screenshot, screenshot_dir,
    start_panel, status_notifier_host_registered, status_notifier_items, wait_until, run_bar)
from bar_layout import MINIMISE_BUTTON
from bar_texts import ABOUT_TITLE, BAR_TITLE, MENU_IN_TRAY

N1, N2, N4 = range(3)
# A panel that has lost its notification area: the bar must be back by then.
BACK_WITHIN_SECONDS = 5


def _children_of_root(session):
    out = session.run(["xwininfo", "-root", "-children"]).stdout.decode(errors="surrogateescape")
    return set(re.findall(r"^\s+(0x[0-9a-f]+)\s", out, re.M))


def _popup_geometry(session, window_id):
    """x, y, width, height of a mapped override-redirect window with content
    of a menu's size, or None."""
    info = session.run(["xwininfo", "-id", window_id], check=False).stdout.decode(errors="replace")
    if ("Map State: IsViewable" not in info or "Override Redirect State: yes" not in info
            or "Class: InputOutput" not in info):
        return None
    fields = [int(re.search(rf"{label}:\s+(-?\d+)", info).group(1))
              for label in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")]
    return tuple(fields) if fields[2] >= 40 and fields[3] >= 40 else None


def _blue_pixels_that_came(before, after, area):
    """Pixels in area strongly blue in `after` that were different in
    `before`: the program's icon (a blue tile with a white lens) where it
    appeared."""
    old, new = PngImage(before), PngImage(after)
    found = []
    for y in range(max(area.y, 0), min(area.y + area.height, new.height)):
        if old.row(y) == new.row(y):
            continue
        for x in range(max(area.x, 0), min(area.x + area.width, new.width)):
            r, g, b = new.pixel(x, y)
            if b > 150 and b - r > 60 and old.pixel(x, y) != (r, g, b):
                found.append((x, y))
    return found


class PanelTrayTests:
    """The scenario for one panel; the panel is the subclass's."""
    panel = None

    def setUp(self):
        missing = missing_programs([self.panel, "gdbus", "dbus-send", "openbox"])
        if missing:
            self.skipTest(f"not installed: {', '.join(missing)}")
        self.bar_path = require_bar()
        self.session = self.enterContext(XSession(window_manager="openbox", session_bus=True))
        self.logos = logo_folder(self.session)

    def start_bar(self):
        bar = run_bar(self.session, cwd=self.logos)
        return bar, bar.wait_for_window(name=BAR_TITLE)

    # ---------------------------------------------------------- the icon

    def panel_strips(self):
        """Where the panel's strips are on the screen."""
        proc = self.session.service(self.panel)
        self.assertIsNotNone(proc, f"{self.panel} running")
        strips = [w.geometry() for w in find_windows(self.session, pid=proc.pid)]
        strips = [g for g in strips if g.width >= 200 and g.height <= 80]
        self.assertTrue(strips, f"{self.panel}'s strip")
        return strips

    def minimise(self, window):
        """Clicks the minimise button; returns the icon's centre in the panel."""
        before = self.session.tmp / "before-minimise.png"
        screenshot(self.session, before)
        window.click_until(MINIMISE_BUTTON, lambda: not window.is_mapped(), "the bar to leave the screen")
        wait_until(lambda: len(status_notifier_items(self.session)) == 1,
                   what=f"the bar's icon registered with {self.panel}")
        after = self.session.tmp / "after-minimise.png"

        def icon_drawn():
            screenshot(self.session, after)
            pixels = [p for strip in self.panel_strips() for p in _blue_pixels_that_came(before, after, strip)]
            # Other blue things may change as the panel rearranges: the icon
            # is the largest cluster.
            clusters, last_x = [], None
            for x, y in sorted(pixels):
                if last_x is None or x - last_x > 4:
                    clusters.append([])
                clusters[-1].append((x, y))
                last_x = x
            largest = max(clusters, key=len, default=[])
            return largest if len(largest) >= 64 else None
        pixels = wait_until(icon_drawn, what=f"{self.panel} to draw the bar's icon")
        xs, ys = [x for x, _ in pixels], [y for _, y in pixels]
        self.assertLessEqual(max(xs) - min(xs), 40, "one icon's width")
        self.assertLessEqual(max(ys) - min(ys), 40, "one icon's height")
        return (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2

    def menu_labels(self):
        """The menu as the bar offers it to the panel, read the way the panel
        reads it (the item's Menu property, then GetLayout)."""
        (item,) = status_notifier_items(self.session)
        service, _, path = item.partition("/")
        menu_path = re.search(r"objectpath '([^']+)'", gdbus_call(
            self.session, service, "/" + path, "org.freedesktop.DBus.Properties.Get",
            "org.kde.StatusNotifierItem", "Menu")).group(1)
        layout = gdbus_call(self.session, service, menu_path, "com.canonical.dbusmenu.GetLayout", "0", "-1", "[]")
        return re.findall(r"'label': <'([^']*)'>", layout)

    # ---------------------------------------------------------- the menu

    def open_menu(self, icon):
        """A right click on the icon in the panel; returns the geometry of the
        menu the panel draws."""
        def popups():
            found = {}
            for window_id in _children_of_root(self.session):
                geometry = _popup_geometry(self.session, window_id)
                if geometry:
                    found[window_id] = geometry
            return found
        # Panels keep their menu window and map it again.
        before = popups()
        move_pointer(self.session, *icon)
        self.session.run(["xdotool", "click", "3"])

        def new_popup():
            shown = [geometry for window_id, geometry in popups().items() if window_id not in before]
            return shown[0] if len(shown) == 1 else None
        return wait_until(new_popup, what=f"{self.panel} to open the bar's menu")

    def choose(self, menu, item):
        x, y, width, height = menu
        click(self.session, x + width // 2, y + height * (2 * item + 1) // 6)

    def save_menu_screenshot(self, menu):
        folder = screenshot_dir()
        if folder:
            x, y, width, height = menu
            whole = self.session.tmp / "menu.png"
            screenshot(self.session, whole)
            # The menu with the panel around the icon it came from.
            top, bottom = max(y - 60, 0), min(y + height + 60, self.session.size[1])
            left = max(x - 200, 0)
            self.session.run(["convert", str(whole), "-crop",
                              f"{min(width + 400, self.session.size[0] - left)}x{bottom - top}+{left}+{top}",
                              "+repage", str(folder / f"tray-menu-{self.panel}.png")])

    # ---------------------------------------------------------- the test

    def minimise_to_the_taskbar(self, window):
        """With no notification area, the minimise button minimises to the
        taskbar, as N1 offers ("最小化"); activating the entry brings the bar
        back."""
        window.click_until(MINIMISE_BUTTON, window.is_iconic, "the bar minimised")
        self.assertIn(f"{window.id:#x}", root_property(self.session, "_NET_CLIENT_LIST") or "")
        self.session.run(["xdotool", "windowactivate", str(window.id)])
        wait_until(window.is_mapped, what="the bar back from the taskbar")

    def test_menu_from_the_panel_the_panel_killed_and_a_second_start(self):
        session = self.session
        # The bar starts before the panel, as at a login, and is minimised
        # while there is no notification area yet.
        bar, window = self.start_bar()
        self.minimise_to_the_taskbar(window)
        start_panel(session, self.panel)

        # The icon and its menu, drawn by the panel with the bar's items.
        icon = self.minimise(window)
        self.assertEqual(self.menu_labels(), MENU_IN_TRAY)
        menu = self.open_menu(icon)
        self.save_menu_screenshot(menu)

        # 关于岩舟: the about window, the bar stays in the tray.
        self.choose(menu, N2)
        bar.wait_for_window(name=ABOUT_TITLE)
        self.assertFalse(window.is_mapped())
        self.assertEqual(len(status_notifier_items(session)), 1)

        # 显示主窗口: the bar back, the icon gone, and back and forth again.
        for _ in range(2):
            self.choose(self.open_menu(icon), N1)
            wait_until(window.is_mapped, what="the bar back on screen")
            wait_until(lambda: not status_notifier_items(session), what="the icon to leave the panel")
            icon = self.minimise(window)
            self.assertEqual(self.menu_labels(), MENU_IN_TRAY)

        # A second start while the bar is in the tray brings it back and
        # leaves; one bar, no icon.
        second = run_bar(session, cwd=self.logos)
        self.assertEqual(second.wait(), 0)
        wait_until(window.is_mapped, what="the running bar back on screen after a second start")
        wait_until(lambda: not status_notifier_items(session), what="the icon to leave the panel")
        self.assertEqual(len(find_windows(session, name=BAR_TITLE)), 1)

        # The panel killed while the bar is in it: the bar comes back.
        self.minimise(window)
        kill_panel(session, self.panel)
        wait_until(window.is_mapped, timeout=BACK_WITHIN_SECONDS, what="the bar back after the panel went")
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in window.net_wm_state(),
                   what="the window manager to show the bar as restored")

        # No notification area now: to the taskbar.
        self.minimise_to_the_taskbar(window)

        # The panel started again is used by the next minimise; 退出程序 ends
        # the program.
        start_panel(session, self.panel)
        icon = self.minimise(window)
        self.assertEqual(self.menu_labels(), MENU_IN_TRAY)
        self.choose(self.open_menu(icon), N4)
        self.assertEqual(bar.wait(), 0)
        wait_until(lambda: not status_notifier_items(session), what="the icon to leave the panel")
        self.assertEqual(bar.stderr, "")


    def test_a_hung_panel_is_no_notification_area(self):
        session = self.session
        bar, window = self.start_bar()
        start_panel(session, self.panel)
        # Panels do hang; a stopped one answers nothing on the bus. (The
        # watcher may live in a plugin's process of its own.)
        watcher = bus_name_pid(session, STATUS_NOTIFIER_WATCHER)
        os.kill(watcher, signal.SIGSTOP)
        try:
            started = time.monotonic()
            self.minimise_to_the_taskbar(window)
            self.assertLess(time.monotonic() - started, 5, "the bar waited on the hung panel")
            # The bar answers meanwhile: a second start finds it.
            window.click_until(MINIMISE_BUTTON, window.is_iconic, "the bar minimised")
            self.assertEqual(run_bar(session, cwd=self.logos).wait(timeout=5), 0)
            wait_until(window.is_mapped, what="the bar back after a second start")
        finally:
            os.kill(watcher, signal.SIGCONT)
        # Answering again, the panel takes the bar at the next minimise.
        wait_until(lambda: status_notifier_host_registered(session), what=f"{self.panel} to answer again")
        self.minimise(window)


class XfcePanelTrayTest(PanelTrayTests, unittest.TestCase):
    panel = "xfce4-panel"


class LxqtPanelTrayTest(PanelTrayTests, unittest.TestCase):
    panel = "lxqt-panel"


class MatePanelTrayTest(PanelTrayTests, unittest.TestCase):
    # MATE's panel runs a StatusNotifierItem watcher beside its X11
    # notification area; the bar takes the watcher.
    panel = "mate-panel"

    def panel_strips(self):
        # The notification area is in the top panel; the window list along
        # the bottom shows the bar's icon on its button as well.
        return [strip for strip in super().panel_strips() if strip.y == 0]


if __name__ == "__main__":
    unittest.main()
