"""The bar's tray on a real X server with a real notification area: trayer,
which takes icons in by the X11 system tray embedding protocol. Minimising
into it, the icon and its tooltip, the menu on a right-button press and its
three commands, and the way back when the desktop has no notification area.
Needs YZ_BAR (set by CTest when the build has yanzhou-search)."""

import re
import unittest

from harness import (
    PngImage, Rect, Window, click, find_windows, mouse_down, mouse_up, move_pointer, pointer_position, require_bar,
    root_property, run_app, screenshot, screenshot_dir, wait_for_window, wait_until, run_bar, start_bar)
from bar_layout import LEFT, START_TOP, WIDTH, HEIGHT, RESTING_TOP, MINIMISE_BUTTON
from bar_texts import ABOUT_TITLE, BAR_TITLE, MENU_IN_TRAY, TRAY_TOOLTIP

BAR_PLACE = Rect(LEFT, START_TOP, WIDTH, HEIGHT)
MENU_ITEMS = len(MENU_IN_TRAY)
N1, N2, N4 = range(MENU_ITEMS)

TOOLTIP_WINDOW = "_NET_WM_WINDOW_TYPE_TOOLTIP"


def _child_ids(session, *xwininfo_args):
    out = session.run(["xwininfo", *xwininfo_args]).stdout.decode(errors="surrogateescape")
    return [int(match, 16) for match in re.findall(r"^\s+(0x[0-9a-f]+)\s", out, re.M)]


def stacking_order(session):
    """The root's children, topmost first."""
    return _child_ids(session, "-root", "-children")


def override_redirect(session, window):
    """Whether the window manager is to leave the window alone (pop-ups)."""
    result = session.run(["xwininfo", "-id", str(window.id)], check=False)
    if result.returncode != 0:
        raise LookupError(f"no window {window.id:#x}")
    return re.search(r"Override Redirect State:\s*yes", result.stdout.decode(errors="replace")) is not None


def distance(rect, x, y):
    """How far the point x, y lies outside rect (0 inside)."""
    dx = max(rect.x - x, 0, x - (rect.x + rect.width - 1))
    dy = max(rect.y - y, 0, y - (rect.y + rect.height - 1))
    return max(dx, dy)


def save_screenshot(session, name, window=None):
    folder = screenshot_dir()
    if folder:
        screenshot(session, folder / name, window=window)


class TrayTestCase(unittest.TestCase):
    def setUp(self):
        self.bar_path = require_bar()

    def start(self, window_manager="openbox", tray=True):
        """A session with the bar on screen; returns (session, bar, window).

        The bar runs in a folder holding the about window's logo files, and
        without a session bus, so Qt speaks the embedding protocol to trayer."""
        session, bar, window = start_bar(self, window_manager=window_manager, tray=tray, name=BAR_TITLE,
                                         extra_env={"DBUS_SESSION_BUS_ADDRESS": None})
        self.assertEqual(window.geometry(), BAR_PLACE)
        return session, bar, window

    def run_bar_without_bus(self, session, extra_env=None):
        """Another start of the bar, as start() runs it."""
        return run_bar(session, extra_env={"DBUS_SESSION_BUS_ADDRESS": None, **(extra_env or {})})

    def wait_restored(self, window):
        wait_until(window.is_mapped, what="the bar back on screen")
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in window.net_wm_state(),
                   what="the window manager to show the bar as restored")
        self.assertEqual(window.geometry(), BAR_PLACE)

    # ---------------------------------------------------------- the tray

    def tray_panel(self, session):
        panels = find_windows(session, wm_class="trayer")
        self.assertEqual(len(panels), 1, "trayer's panel")
        return panels[0]

    def tray_windows(self, session):
        """Every window inside trayer's panel (its sockets and their icons)."""
        return [Window(session, i) for i in _child_ids(session, "-tree", "-id", str(self.tray_panel(session).id))]

    def icons_of(self, session, bar):
        """The bar's windows embedded in the notification area and shown there."""
        found = []
        for window in self.tray_windows(session):
            try:
                if window.pid() == bar.pid and window.is_mapped():
                    found.append(window)
            except LookupError:
                pass  # went away meanwhile
        return found

    def wait_for_one_icon(self, session, bar):
        icons = wait_until(lambda: (lambda i: i if len(i) == 1 else None)(self.icons_of(session, bar)),
                           what="one icon of the bar in the notification area")
        return icons[0]

    def wait_for_no_icon(self, session, bar):
        wait_until(lambda: not self.icons_of(session, bar), what="the bar's icon to leave the notification area")

    def minimise(self, session, bar, window):
        """Clicks the minimise button and waits for the bar to leave for the
        tray; returns the icon."""
        window.click_until(MINIMISE_BUTTON, lambda: not window.is_mapped(), "the bar to leave the screen")
        return self.wait_for_one_icon(session, bar)

    # ---------------------------------------------------------- the menu

    def tooltips(self, session, bar):
        return [w for w in find_windows(session, pid=bar.pid) if TOOLTIP_WINDOW in w.window_types()]

    def menus(self, session, bar):
        """The bar's pop-up windows on the screen other than tooltips: ones
        the window manager leaves alone (override-redirect), straight on the
        root window (the embedded icon is one too, inside the tray)."""
        found = []
        for window in find_windows(session, pid=bar.pid):
            try:
                if (override_redirect(session, window) and window.toplevel() == window
                        and TOOLTIP_WINDOW not in window.window_types()):
                    found.append(window)
            except LookupError:
                pass
        return found

    def wait_for_one(self, windows, what):
        return wait_until(lambda: (lambda found: found[0] if len(found) == 1 else None)(windows()),
                          what=f"one {what} of the bar")

    def open_menu(self, session, bar, icon):
        """A right-button press on the icon; returns the menu window, which
        must be up before the button is released."""
        area = icon.geometry()
        move_pointer(session, area.x + area.width // 2, area.y + area.height // 2)
        mouse_down(session, 3)
        try:
            return self.wait_for_one(lambda: self.menus(session, bar), "menu")
        finally:
            mouse_up(session, 3)

    def choose(self, session, menu, item):
        area = menu.geometry()
        click(session, area.x + area.width // 2, area.y + area.height * (2 * item + 1) // (2 * MENU_ITEMS))


class MinimiseTest(TrayTestCase):
    def test_minimise_button_swaps_the_bar_and_its_taskbar_entry_for_one_icon_with_the_tooltip(self):
        session, bar, window = self.start()
        self.assertIn(window.id, self.client_list(session))
        icon = self.minimise(session, bar, window)

        self.assertFalse(window.is_mapped())
        self.assertIsNone(window.property("WM_STATE"), "withdrawn, not iconified")
        self.assertNotIn(window.id, self.client_list(session), "no taskbar entry left")
        self.assertEqual(icon.title(), TRAY_TOOLTIP)

        # The icon shows the program's picture: its blue tile and white lens.
        path = session.tmp / "icon.png"
        screenshot(session, path, window=icon)
        image = PngImage(path)
        colours = {image.pixel(x, y) for x in range(image.width) for y in range(image.height)}
        self.assertTrue(any(b > 170 and r < 110 for r, g, b in colours), f"no blue in {colours}")
        self.assertTrue(any(min(c) > 215 for c in colours), f"no white in {colours}")

        # Resting the pointer on it brings up the tooltip beside it.
        area = icon.geometry()
        x, y = area.x + area.width // 2, area.y + area.height // 2
        move_pointer(session, x, y)
        tip = self.wait_for_one(lambda: self.tooltips(session, bar), "tooltip")
        self.assertLessEqual(distance(tip.geometry(), x, y), 48, f"tooltip at {tip.geometry()}")
        save_screenshot(session, "tray-icon.png")
        self.assertEqual(bar.stderr, "")

    def client_list(self, session):
        value = root_property(session, "_NET_CLIENT_LIST") or ""
        return [int(i, 16) for i in re.findall(r"0x[0-9a-f]+", value)]


class MenuTest(TrayTestCase):
    def test_right_press_opens_the_menu_at_the_pointer_and_left_or_middle_clicks_do_nothing(self):
        session, bar, window = self.start()
        icon = self.minimise(session, bar, window)
        area = icon.geometry()
        x, y = area.x + area.width // 2, area.y + area.height // 2

        clicks = {
            "left click": ["click", "1"],
            "double click": ["click", "--repeat", "2", "--delay", "40", "1"],
            "middle click": ["click", "2"],
        }
        for name, command in clicks.items():
            with self.subTest(name):
                move_pointer(session, x, y)
                session.run(["xdotool", *command])
                # The pointer then rests on the icon until its tooltip shows:
                # by then whatever the click set off has run.
                move_pointer(session, x + 1, y)
                self.wait_for_one(lambda: self.tooltips(session, bar), "tooltip")
                self.assertEqual(self.menus(session, bar), [])
                self.assertFalse(window.is_mapped())
                self.assertEqual(self.icons_of(session, bar), [icon])
                move_pointer(session, x, area.y - 100)
                wait_until(lambda: not self.tooltips(session, bar), what="the tooltip to go")

        menu = self.open_menu(session, bar, icon)
        self.assertFalse(window.is_mapped())
        self.assertEqual(self.icons_of(session, bar), [icon])
        self.assertEqual(self.menus(session, bar), [menu])

        self.assertEqual(pointer_position(session), (x, y))
        at = menu.geometry()
        self.assertLessEqual(distance(at, x, y), 24, f"menu at {at}, pointer at {x},{y}")
        self.assertTrue(Rect(0, 0, *session.size).contains(at.x, at.y))
        self.assertTrue(Rect(0, 0, *session.size).contains(at.x + at.width - 1, at.y + at.height - 1))
        save_screenshot(session, "tray-menu.png")

        # The release chose nothing and left the menu open: the pointer
        # moved onto the first item afterwards lights it up.
        row = (at.x + at.width - 8, at.y + at.height // (2 * MENU_ITEMS))
        path = session.tmp / "menu.png"

        def row_colour():
            screenshot(session, path)
            return PngImage(path).pixel(*row)
        unlit = row_colour()
        move_pointer(session, at.x + at.width // 2, row[1])
        wait_until(lambda: row_colour() != unlit, what="the first item lit under the pointer")
        self.assertTrue(menu.is_mapped())
        self.assertFalse(window.is_mapped())
        self.assertEqual(self.icons_of(session, bar), [icon])

    def test_n1_brings_the_bar_back_at_its_place_on_top_and_takes_the_icon_out(self):
        for manager in ("openbox", None):
            with self.subTest(window_manager=manager):
                session, bar, window = self.start(manager)
                for round_trip in range(2):
                    icon = self.minimise(session, bar, window)
                    # A window over the bar's place meanwhile.
                    cover_name = f"cover {round_trip}"
                    run_app(session, "xlogo", args=["-geometry", "600x300+100+50", "-title", cover_name])
                    cover = wait_for_window(session, name=cover_name)

                    self.choose(session, self.open_menu(session, bar, icon), N1)
                    wait_until(window.is_mapped, what="the bar back on screen")
                    self.wait_for_no_icon(session, bar)
                    self.assertEqual(window.geometry(), BAR_PLACE)
                    self.assertEqual(window.frame_geometry(), BAR_PLACE)
                    wait_until(lambda: (lambda order: order.index(window.toplevel().id) < order.index(cover.toplevel().id))(
                        stacking_order(session)), what="the bar above the window that covered its place")
                    if manager:
                        wait_until(lambda: "_NET_WM_STATE_HIDDEN" not in window.net_wm_state(),
                                   what="the window manager to show the bar as restored")
                        self.assertIn("_NET_WM_STATE_ABOVE", window.net_wm_state())
                        self.assertIn("window state: Normal", window.property("WM_STATE"))
                self.assertEqual(bar.stderr, "")
                session.close()

    def test_n2_shows_the_about_window_while_the_bar_stays_in_the_tray(self):
        session, bar, window = self.start()
        icon = self.minimise(session, bar, window)
        self.choose(session, self.open_menu(session, bar, icon), N2)
        about = bar.wait_for_window(name=ABOUT_TITLE)
        self.assertFalse(window.is_mapped())
        self.assertEqual(self.icons_of(session, bar), [icon])
        save_screenshot(session, "tray-about.png")

        # Still in the tray: N1 brings the bar back, the about window stays.
        self.choose(session, self.open_menu(session, bar, icon), N1)
        wait_until(window.is_mapped, what="the bar back on screen")
        self.wait_for_no_icon(session, bar)
        self.assertTrue(about.is_mapped())

    def test_n4_ends_the_program_with_status_0_and_leaves_no_icon(self):
        session, bar, window = self.start()
        before = len(self.tray_windows(session))
        icon = self.minimise(session, bar, window)
        self.assertGreater(len(self.tray_windows(session)), before)
        self.choose(session, self.open_menu(session, bar, icon), N4)
        self.assertEqual(bar.wait(), 0)
        wait_until(lambda: len(self.tray_windows(session)) == before,
                   what="the notification area to be as it was before the bar came")
        self.assertEqual(bar.stderr, "")


class NoNotificationAreaTest(TrayTestCase):
    def test_minimise_button_keeps_the_taskbar_entry_and_the_way_back(self):
        session, bar, window = self.start("openbox", tray=False)
        window.click_until(MINIMISE_BUTTON, window.is_iconic, "the bar minimised")
        self.assertIn("_NET_WM_STATE_HIDDEN", window.net_wm_state())
        self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", window.net_wm_state())
        self.assertIn(f"{window.id:#x}", root_property(session, "_NET_CLIENT_LIST") or "")

        # What a taskbar button does: ask the window manager to activate it.
        session.run(["xdotool", "windowactivate", str(window.id)])
        wait_until(window.is_mapped, what="the bar back from the taskbar")
        # The window manager rewrites the state list as it maps the window.
        wait_until(lambda: "_NET_WM_STATE_ABOVE" in window.net_wm_state(),
                   what="the bar back above normal windows")
        self.assertEqual(window.geometry(), BAR_PLACE)

        # N1 still offers to minimise: the button tries the tray again, and
        # keeps the bar reachable again.
        window.click_until(MINIMISE_BUTTON, window.is_iconic, "the bar minimised again")
        self.assertEqual(bar.stderr, "", "nothing alarming on stderr")

    def test_without_a_window_manager_the_bar_is_put_away_at_the_top_edge(self):
        session, bar, window = self.start(None, tray=False)
        window.click(*MINIMISE_BUTTON)
        # The bar announces itself minimised; with nobody to iconify it, the
        # button does not leave it where it is: it docks and slides up to
        # rest with its strip showing, and the strip brings it back.
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" in window.net_wm_state(), what="the bar to say it is minimised")
        move_pointer(session, 700, 500)
        wait_until(lambda: window.geometry() == Rect(BAR_PLACE.x, RESTING_TOP, BAR_PLACE.width, BAR_PLACE.height),
                   what=f"the bar at rest at the top edge; it is {window.geometry()}")
        self.assertTrue(window.is_mapped())
        move_pointer(session, BAR_PLACE.x + 100, 1)
        wait_until(lambda: window.geometry().y == 0, what="the bar back from its strip")
        self.assertEqual(bar.stderr, "")


if __name__ == "__main__":
    unittest.main()
