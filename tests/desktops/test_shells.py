"""The bar on the two largest desktops, each started for real on a private
Xvfb: GNOME Shell (with Debian's AppIndicator extension as its notification
area) and KDE Plasma (KWin, kded5's StatusNotifierItem watcher and
plasmashell). Driven by the pointer as a user drives them: docking under the
shell's top bar, hiding with a strip of the bar's own pixels left to find it
by, a second start while hidden, the tray host killed or the shell
restarted. Nothing of this may move anyone else's window. Needs YZ_BAR (set
by CTest when the build has yanzhou-search)."""

import time
import unittest

from harness import (
    PngImage, XSession, click, find_windows, kill_service, maximise, move_pointer, register_url_handler, require_bar,
    root_property, screenshot, screenshot_dir, status_notifier_items_of, tops_during, wait_for_top,
    wait_for_window, wait_until, mouse_down, mouse_up, run_bar)
from bar_layout import LEFT, START_TOP, WIDTH, RESTING_TOP, BACKGROUND, MINIMISE_BUTTON
from bar_texts import BAR_TITLE, MENU_IN_TRAY

# A docked bar slides up 2 pixels a tick while its top is at least 5 - 50
# above the edge it docks at.
AWAY = (700, 500)
QUIET_SPELL = 1.6
# The notification area went away: the bar is back on screen by then.
BACK_WITHIN_SECONDS = 5
# A shell that restarted takes the bar's icon again by then.
TRAY_AGAIN_WITHIN_SECONDS = 10


def work_area_top(session):
    area = root_property(session, "_NET_WORKAREA")
    return int(area.split(", ")[1]) if area else 0


def strip_pixel(session, name, edge):
    """The colour at the middle of the row just below the edge."""
    picture = PngImage(screenshot(session, session.tmp / f"{name}.png"))
    return picture.pixel(LEFT + WIDTH // 2, edge + 1)


def keep_picture(session, name, edge):
    folder = screenshot_dir()
    if folder and session.compositor:
        # The compositor's shot is of the whole screen.
        screenshot(session, folder / name)
    elif folder:
        session.run(["import", "-silent", "-window", "root", "-crop", f"{WIDTH + 200}x{edge + 60}+{LEFT - 100}+0",
                     "+repage", "-depth", "8", f"PNG24:{folder / name}"], timeout=60)


class BarOnDesktopShells(unittest.TestCase):
    def setUp(self):
        self.bar_path = require_bar()

    def start(self, shell):
        started = time.monotonic()
        session = self.enterContext(XSession(window_manager=shell))
        self.handler = register_url_handler(session, "recorder")
        # The bar says on stderr how it chose between the tray and the taskbar.
        bar = run_bar(session, extra_env={"QT_LOGGING_RULES": "yz.*.debug=true"})
        window = bar.wait_for_window(name=BAR_TITLE)
        wait_until(lambda: window.geometry().y == START_TOP, what=f"the bar at its place; it is {window.geometry()}")
        # As a user would, click once the shell has drawn the new window.
        session.wait_for_desktop_to_settle()
        print(f"\n  {shell}: bar up after {time.monotonic() - started:.1f} s")
        return session, bar, window

    def a_maximised_window(self, session):
        session.spawn_service("xmessage", ["xmessage", "a maximised window"])
        window = wait_for_window(session, wm_class="Xmessage")
        maximise(session, window)
        wait_until(lambda: window.frame_geometry().width >= 1200, what="the other window to be maximised")
        # Shells animate the change: it is over once the place holds still.
        wait_until(lambda: len(set(tops_during(window, 0.5))) == 1, what="the maximised window to settle")
        return window

    def check_never_lost(self, shell=None, started=None):
        """The shell's checks, on a session started here or `started`
        already: (session, bar, window)."""
        session, bar, window = started or self.start(shell)
        shell = session.window_manager
        edge = work_area_top(session)
        move_pointer(session, *AWAY)
        background = strip_pixel(session, f"{shell}-before", edge)
        other = self.a_maximised_window(session)
        untouched = (root_property(session, "_NET_WORKAREA"), other.frame_geometry())

        def assert_nothing_else_moved():
            self.assertEqual((root_property(session, "_NET_WORKAREA"), other.frame_geometry()), untouched)

        # Dragged up towards the top and pointed at, it docks at the edge:
        # the screen's top, or the lower edge of the shell's top bar.
        move_pointer(session, *AWAY)
        session.run(["xdotool", "windowmove", str(window.id), str(LEFT), str(edge + 20)])
        wait_for_top(window, edge + 20)
        move_pointer(session, LEFT + BACKGROUND[0], edge + 30)
        wait_for_top(window, edge)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {edge})

        # Left, it hides with a strip of its own pixels below the edge.
        move_pointer(session, *AWAY)
        wait_for_top(window, edge + RESTING_TOP)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {edge + RESTING_TOP})
        assert_nothing_else_moved()
        self.assertNotEqual(strip_pixel(session, f"{shell}-hidden", edge), background,
                            "nothing of the hidden bar shows below the edge")
        keep_picture(session, f"shell-{shell}-hidden.png", edge)

        # The pointer on the strip brings it back; nothing else moves.
        move_pointer(session, LEFT + WIDTH // 2, edge + 1)
        wait_for_top(window, edge)
        assert_nothing_else_moved()

        # Hidden again, a second start brings it back whole, as a normal window.
        move_pointer(session, *AWAY)
        wait_for_top(window, edge + RESTING_TOP)
        second = run_bar(session)
        self.assertEqual(second.wait(), 0)
        wait_for_top(window, edge)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {edge})
        wait_until(lambda: "_NET_WM_WINDOW_TYPE_DOCK" not in window.window_types(), what="a normal window")
        self.assertEqual(find_windows(session, pid=bar.pid), [window])
        assert_nothing_else_moved()

    def test_gnome_shell_never_loses_the_bar(self):
        self.check_never_lost("gnome-shell")

    def test_plasma_never_loses_the_bar(self):
        self.check_never_lost("plasma")

    def test_gnome_shell_wayland(self):
        # GNOME's default session: the shell as Wayland compositor, the bar
        # on its Xwayland, the pointer the compositor's own. Dragged by its
        # background it follows; put into the shell's notification area, a
        # second start brings it back; then the checks every shell has.
        session, bar, window = self.start("gnome-shell-wayland")
        window.drag(BACKGROUND, (BACKGROUND[0] + 40, BACKGROUND[1] + 100))
        wait_until(lambda: (window.geometry().x, window.geometry().y) == (LEFT + 40, START_TOP + 100),
                   what=f"the dragged bar; it is {window.geometry()}")
        self.minimise_into_the_tray(session, bar, window)
        self.check_tray_menu_by_the_pointer(session, bar, window)
        self.minimise_into_the_tray(session, bar, window)
        self.assertEqual(run_bar(session).wait(), 0)
        wait_until(window.is_mapped, what="the bar back from the tray after a second start")
        self.check_never_lost(started=(session, bar, window))

        # Docked, dragged a little way down and let go, it stays there.
        edge = work_area_top(session)
        move_pointer(session, LEFT + BACKGROUND[0], edge + 10)
        wait_for_top(window, edge)
        window.drag(BACKGROUND, (BACKGROUND[0], BACKGROUND[1] + 30))
        move_pointer(session, *AWAY)
        wait_until(lambda: window.geometry().y == edge + 30, timeout=5,
                   what=f"the bar let go at {edge + 30}; it is at {window.geometry().y}")
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {edge + 30})

    def check_tray_menu_by_the_pointer(self, session, bar, window):
        """In the tray, a right press on the bar's icon in the shell's top
        bar opens the menu the shell draws from the bar's items, the three
        in order; its first brings the bar back and takes the icon away."""
        (item,) = status_notifier_items_of(session, bar.pid)
        icon = wait_until(lambda: session.compositor.status_icon(item), what="the bar's icon in the top bar")[0]
        move_pointer(session, icon[0] + icon[2] // 2, icon[1] + icon[3] // 2)
        mouse_down(session, 3)
        try:
            # (Its items have a place once the shell has laid the menu out.)
            items = wait_until(lambda: (lambda menu: menu if menu and all(None not in box for _, box in menu) else None)(
                session.compositor.status_icon(item)[1]), what="the menu open on the press")
        finally:
            mouse_up(session, 3)
        self.assertEqual([label for label, _ in items], MENU_IN_TRAY)
        x, y, width, height = items[0][1]
        click(session, x + width // 2, y + height // 2)
        wait_until(window.is_mapped, what="the bar back from the tray menu's first item")
        wait_until(lambda: not status_notifier_items_of(session, bar.pid), what="the icon gone from the top bar")
        self.assertIn(hex(window.id), root_property(session, "_NET_CLIENT_LIST"))

    def minimise_into_the_tray(self, session, bar, window, within=BACK_WITHIN_SECONDS):
        # A click lost while the shell is busy is made again, as a user would.
        try:
            window.click_until(MINIMISE_BUTTON, lambda: not window.is_mapped(), "the bar to leave the screen",
                               timeout=2 * within, answer_time=within)
            wait_until(lambda: status_notifier_items_of(session, bar.pid),
                       timeout=within, what="the bar's icon in the shell's notification area")
        except AssertionError as failure:
            raise AssertionError(f"{failure}\nthe bar at {window.geometry()}, WM_STATE {window.property('WM_STATE')}; "
                                 f"its stderr:\n{bar.stderr}") from None
        self.assertNotIn(hex(window.id), root_property(session, "_NET_CLIENT_LIST") or "",
                         "an ordinary minimise instead of the tray")

    def test_plasma_tray_follows_its_host(self):
        session, bar, window = self.start("plasma")
        self.minimise_into_the_tray(session, bar, window)

        # plasmashell dies; kded5's watcher lives on, and only the host goes.
        kill_service(session, "plasmashell")
        wait_until(window.is_mapped, timeout=BACK_WITHIN_SECONDS, what="the bar back on screen")
        self.assertIn(hex(window.id), root_property(session, "_NET_CLIENT_LIST"))

        # Without a host, the minimise button minimises to the taskbar, from
        # where a second start brings the bar back.
        window.click_until(MINIMISE_BUTTON, window.is_iconic, "the bar minimised")
        self.assertEqual(run_bar(session).wait(), 0)
        wait_until(window.is_mapped, what="the bar back from the taskbar")

        # Back, plasmashell takes the bar's icon at the next minimise.
        session.start_plasmashell()
        self.minimise_into_the_tray(session, bar, window)

    def test_gnome_shell_restarted(self):
        session, bar, window = self.start("gnome-shell")
        self.minimise_into_the_tray(session, bar, window)

        session.restart_gnome_shell()
        wait_until(window.is_mapped, timeout=BACK_WITHIN_SECONDS, what="the bar back on screen")
        wait_until(lambda: window.geometry().y == START_TOP, what=f"the bar at its place; it is {window.geometry()}")
        session.wait_for_desktop_to_settle()
        # Shown while no shell ran, the bar must not carry a state that
        # makes the new one minimise it: mapped, but drawn by nobody.
        self.assertNotIn("_NET_WM_STATE_HIDDEN", window.net_wm_state())
        self.assertIn("Normal", window.property("WM_STATE"))
        restarted = time.monotonic()
        self.minimise_into_the_tray(session, bar, window, within=TRAY_AGAIN_WITHIN_SECONDS)
        print(f"\n  gnome-shell: the tray again {time.monotonic() - restarted:.1f} s after the restart")


if __name__ == "__main__":
    unittest.main()
