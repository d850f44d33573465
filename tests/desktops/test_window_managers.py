"""The bar under the window managers of the mainstream desktops (KWin,
mutter, xfwm4, i3, Cinnamon's, Budgie's and Plasma's Wayland session whole,
twm, spectrwm) beside openbox and none at all, each started for real on a
private Xvfb or a compositor's Xwayland: where it starts, staying above,
dragging, docking at the top edge, resting there with its lowest rows
showing, coming back from the strip, keeping still at
rest, and taking typing after a click. Needs YZ_BAR (set by CTest when the
build has yanzhou-search)."""

import re
import time
import unittest

from harness import (
    top_of, tops_during, wait_for_top, wait_for_window, IMPORT, Rect, XSession, find_windows, maximise,
    move_pointer, register_url_handler, require_bar, require_programs, root_property, screenshot_dir, type_text,
    wait_until, click, gdbus_call, mouse_down, mouse_up, selection_owner, run_bar,
    status_notifier_items, status_notifier_items_of)
from harness.desktops import WITHOUT_EWMH
from bar_layout import LEFT, START_TOP, WIDTH, HEIGHT, RESTING_TOP, BACKGROUND, EDIT1, SEARCH_BUTTON, MINIMISE_BUTTON
from bar_texts import MENU_IN_TRAY

# Root coordinates well away from the bar, and on its strip when it rests.
AWAY = (700, 400)
STRIP = (LEFT + 100, 1)
# Long enough for a slide that should not happen to show: it would start on
# the first 50 ms tick and be over in 1.15 s.
QUIET_SPELL = 1.6
# How long a resting bar is watched for changes.
REST_SPELL = 3.0
# Openbox and icewm hold a dock short of the rest unless it reserves its strip of the
# edge: the bar does, for as long as it is docked there.
DOCKED_STRUT = {name: f"0, 0, 4, 0, 0, 0, 0, 0, {LEFT}, {LEFT + WIDTH - 1}, 0, 0" for name in ("openbox", "icewm")}
# Window managers that frame the bar whatever its hints say, as their stock
# configurations do (a rule of the user's own takes the frame away; see
# docs/desktops.md): where the client area lies in the frame, measured. The frame's
# corner goes where the bar is placed; the auto-hide counts the bar itself,
# so the frame's title lies above the screen while it is docked.
FRAMES = {"awesome": (1, 22), "fvwm": (5, 23), "twm": (2, 29)}
# Window managers that keep the bar above other windows only by a rule of
# the user's: fvwm leaves _NET_WM_STATE_ABOVE out, and twm knows no states.
NOT_ABOVE = {"fvwm", WITHOUT_EWMH}
# Compositors whose X clients run on their Xwayland.
WAYLAND_SESSIONS = {"mutter-wayland", "plasma-wayland"}


def everything_about(session, window):
    """What a window manager or a taskbar reads of the bar: every property
    of the bar's window and of its frame, their geometry, and the work area."""
    frame = window.toplevel()
    texts = [session.run(["xprop", "-id", str(w.id)]).stdout.decode(errors="replace") for w in {window, frame}]
    return texts, window.geometry(), frame.geometry(), root_property(session, "_NET_WORKAREA")


def save_picture(session, name, area):
    """Keeps a picture of part of the screen in the screenshot folder."""
    folder = screenshot_dir()
    # Xwayland has no screen of its own to read.
    if not folder or session.window_manager in WAYLAND_SESSIONS:
        return
    require_programs(IMPORT)
    x, y, width, height = area
    session.run([IMPORT, "-silent", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                 "-depth", "8", f"PNG24:{folder / name}"], timeout=60)


class BarUnderWindowManagers(unittest.TestCase):
    def setUp(self):
        self.bar_path = require_bar()

    def start(self, window_manager, panel=None):
        started = time.monotonic()
        session = self.enterContext(XSession(window_manager=window_manager, session_bus=True))
        self.handler = register_url_handler(session, "recorder")
        if panel:
            require_programs(panel)
            session.spawn_service(panel, [panel])
            wait_until(lambda: selection_owner(session, "_NET_SYSTEM_TRAY_S0"),
                       what=f"{panel}'s notification area")
        bar = run_bar(session)
        window = bar.wait_for_window()
        print(f"\n  {window_manager or 'no window manager'}: bar up after {time.monotonic() - started:.1f} s")
        return session, bar, window

    def assert_normal_window_above(self, session, window, strut=None):
        """On the taskbar, above normal windows, not a dock, and reserving
        nothing but `strut`."""
        state = window.net_wm_state()
        if session.window_manager not in NOT_ABOVE:
            self.assertIn("_NET_WM_STATE_ABOVE", state)
        self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", state)
        self.assertNotIn("_NET_WM_WINDOW_TYPE_DOCK", window.window_types())
        self.assertEqual(window.property("_NET_WM_STRUT_PARTIAL"), strut)
        self.assertIsNone(window.property("_NET_WM_STRUT"))
        if session.window_manager != WITHOUT_EWMH:
            self.assertIn(hex(window.id), root_property(session, "_NET_CLIENT_LIST"))

    def a_maximised_window(self, session):
        proc = session.spawn_service("xmessage", ["xmessage", "a maximised window"])
        window = wait_for_window(session, wm_class="Xmessage")
        maximise(session, window)
        # (fvwm's stock configuration keeps 120 pixels on the right for its buttons.)
        wait_until(lambda: window.frame_geometry().width >= 1150, what="the other window to be maximised")
        self.assertEqual(len(set(tops_during(window, QUIET_SPELL))), 1)
        return proc, window

    def assert_typing_after_a_click_searches(self, session, window, text):
        window.click(*EDIT1)
        type_text(session, text)
        window.click(*SEARCH_BUTTON)
        address = self.handler.wait_for_records(1)[-1].args[0]
        self.assertTrue(address.endswith(text.encode()), address)

    def check_bar(self, window_manager):
        session, bar, window = self.start(window_manager)
        name = window_manager or "no-wm"
        dx, dy = FRAMES.get(window_manager, (0, 0))

        # Where it was placed, as it is: no tile, and no frame but one the
        # window manager insists on, with its corner at the bar's place.
        wait_until(lambda: window.geometry() == Rect(LEFT + dx, START_TOP + dy, WIDTH, HEIGHT),
                   what=f"the bar at {LEFT},{START_TOP} as {WIDTH}x{HEIGHT}; it is {window.geometry()}")
        frame = window.frame_geometry()
        self.assertEqual((frame.x, frame.y), (LEFT, START_TOP))
        if not dx and not dy:
            self.assertEqual(frame, Rect(LEFT, START_TOP, WIDTH, HEIGHT))
        if window_manager:
            self.assert_normal_window_above(session, window)
        save_picture(session, f"desktop-{name}-start.png", (LEFT - 50, START_TOP - 30, WIDTH + 100, HEIGHT + 60))

        # Dragged by its background (the compositor of a Wayland session
        # does not see the test's synthetic pointer), and left alone a
        # little below the edge.
        can_drag = window_manager != "mutter-wayland"
        if can_drag:
            window.drag(BACKGROUND, (BACKGROUND[0] + 40, BACKGROUND[1] + 100))
            wait_until(lambda: window.geometry() == Rect(LEFT + dx + 40, START_TOP + dy + 100, WIDTH, HEIGHT),
                       what=f"the dragged bar; it is {window.geometry()}")
        # (KWin and mutter report the pointer entering the bar when their
        # move loop ends, which would dock a bar dragged this near the edge.)
        move_pointer(session, *AWAY)
        self.move_client(session, window, LEFT, 30)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {30})

        # Pointed at where it stays under the pointer once docked, it docks;
        # left, it slides up to rest with its strip showing.
        move_pointer(session, LEFT + dx + BACKGROUND[0], 40)
        self.assertLessEqual(set(wait_for_top(window, 0)), {30, 0})
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})
        move_pointer(session, *AWAY)
        seen = wait_for_top(window, RESTING_TOP)
        path = [top for i, top in enumerate(seen) if i == 0 or top != seen[i - 1]]
        self.assertEqual(path, sorted(path, reverse=True))
        self.assertTrue(all(RESTING_TOP <= top <= 0 for top in path), path)

        # At rest nothing about it changes.
        before = everything_about(session, window)
        self.assertEqual(set(tops_during(window, REST_SPELL)), {RESTING_TOP})
        self.assertEqual(everything_about(session, window), before)
        save_picture(session, f"desktop-{name}-hidden.png", (LEFT - 50, 0, WIDTH + 100, 60))

        # The strip brings it back, as the window it was.
        move_pointer(session, *STRIP)
        wait_for_top(window, 0)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})
        if window_manager:
            wait_until(lambda: "_NET_WM_WINDOW_TYPE_DOCK" not in window.window_types(), what="a normal window")
            self.assert_normal_window_above(session, window, DOCKED_STRUT.get(window_manager))
        save_picture(session, f"desktop-{name}-docked.png", (LEFT - 50, 0, WIDTH + 100, 60))
        self.assert_typing_after_a_click_searches(session, window, "x")
        self.assertEqual(find_windows(session, pid=bar.pid), [window])

        # Hiding and showing again moves nobody else's window: the work area
        # and a maximised window stay as they were (twm maximises nothing).
        if window_manager and window_manager not in ("mutter-wayland", WITHOUT_EWMH):
            other_proc, other = self.a_maximised_window(session)
            untouched = (root_property(session, "_NET_WORKAREA"), other.frame_geometry())
            move_pointer(session, *AWAY)
            wait_for_top(window, RESTING_TOP)
            self.assertEqual((root_property(session, "_NET_WORKAREA"), other.frame_geometry()), untouched)
            move_pointer(session, *STRIP)
            wait_for_top(window, 0)
            self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})
            self.assertEqual((root_property(session, "_NET_WORKAREA"), other.frame_geometry()), untouched)
            other_proc.kill()

        # Having been hidden, it still goes where it is dragged, also when
        # let go a little below the edge: the user's move is never taken
        # for the window manager's, and the crossing that ends a window
        # manager's move loop (KWin's, openbox's) is no pointer entering.
        if not can_drag:
            return session, bar, window
        # (fvwm's move loop snaps its frame to the screen's edge, 23 rows
        # above the bar.)
        window.drag(BACKGROUND, (BACKGROUND[0], BACKGROUND[1] + 30))
        let_go = wait_until(lambda: (lambda tops: tops.pop() if len(tops) == 1 else None)(
            set(tops_during(window, 0.5))), what="the bar let go near the edge to come to rest")
        self.assertTrue(0 < let_go < 50, let_go)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {let_go}, "let go near the edge, pointer on it")
        move_pointer(session, *AWAY)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {let_go})
        # Pointed at, it docks, still under the pointer (also where fvwm
        # snapped the frame to the edge, leaving the pointer let go on its
        # border, off the bar).
        window.move_pointer(BACKGROUND[0], 10)
        wait_for_top(window, 0)
        (start,) = wait_until(lambda: (lambda tops: (tops.pop(),) if len(tops) == 1 else None)(
            set(tops_during(window, 0.5))), what="the bar at rest under the pointer")
        # Dragged 200 rows down, it lands 200 rows below where it was.
        dropped = start + 200
        window.drag(BACKGROUND, (BACKGROUND[0], BACKGROUND[1] + 200))
        wait_until(lambda: window.geometry() == Rect(LEFT, dropped, WIDTH, HEIGHT),
                   what=f"the bar dragged after hiding; it is {window.geometry()} in {window.frame_geometry()}")
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {dropped}, "let go, pointer on it")
        move_pointer(session, *AWAY)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {dropped})
        if window_manager:
            self.assert_normal_window_above(session, window)
            self.assertNotIn("_NET_WM_STATE_STICKY", window.net_wm_state())
        return session, bar, window

    def check_drag_off_the_edge(self, session, window):
        """Docked, then dragged a little way down and let go, the bar stays
        where it was let go, away from the pointer as it is."""
        move_pointer(session, *AWAY)
        self.move_client(session, window, LEFT, 30)
        window.move_pointer(BACKGROUND[0], 10)
        wait_for_top(window, 0)
        window.drag(BACKGROUND, (BACKGROUND[0], BACKGROUND[1] + 30))
        move_pointer(session, *AWAY)
        wait_until(lambda: top_of(window) == 30, timeout=5,
                   what=f"the bar let go at top 30; it is at {top_of(window)}")
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {30})

    def move_client(self, session, window, x, y):
        """Moves the bar's client area to x, y as another program would;
        window managers differ in whether such a move places the frame or
        the client, so the first answer corrects the second ask."""
        session.run(["xdotool", "windowmove", str(window.id), str(x), str(y)])
        wait_until(lambda: top_of(window) != START_TOP + FRAMES.get(session.window_manager, (0, 0))[1],
                   what="the bar to move")
        time.sleep(0.3)  # a window manager's own answer may follow the first
        got = window.geometry()
        if (got.x, got.y) != (x, y):
            session.run(["xdotool", "windowmove", str(window.id), str(2 * x - got.x), str(2 * y - got.y)])
        wait_for_top(window, y)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {y})

    def icon_of(self, session, bar, window):
        """The bar's icon in the notification area: its one other small
        window on screen, embedded in the tray."""
        def icons():
            found = [w for w in find_windows(session, pid=bar.pid) if w != window and w.toplevel() != w
                     and w.geometry().width <= 64 and w.geometry().height <= 64]
            return found if len(found) == 1 else None
        return wait_until(icons, what="the bar's icon in the notification area")[0]

    def check_no_drift_through_the_tray(self, session, bar, window, round_trips=10):
        """Docked (from where it is, not docked), the bar goes into the tray
        and comes back by the tray menu's first item, time after time, and
        comes back where it was."""
        move_pointer(session, *AWAY)
        self.move_client(session, window, LEFT, 30)
        window.move_pointer(BACKGROUND[0], 10)
        wait_for_top(window, 0)
        docked = window.geometry()
        for trip in range(round_trips):
            window.click_until(MINIMISE_BUTTON, lambda: not window.is_mapped(), "the bar to leave for the tray")
            icon = self.icon_of(session, bar, window)
            area = icon.geometry()
            move_pointer(session, area.x + area.width // 2, area.y + area.height // 2)
            mouse_down(session, 3)
            try:
                menu = wait_until(lambda: [w for w in find_windows(session, pid=bar.pid)
                                           if w.toplevel() == w and w != window and w.geometry().height >= 40],
                                  what="the tray menu")[0]
            finally:
                mouse_up(session, 3)
            area = menu.geometry()
            click(session, area.x + area.width // 2, area.y + area.height // 6)
            wait_until(lambda: window.is_mapped(), what="the bar back from the tray")
            # Back where it was, docked; the pointer is away at the tray,
            # and fvwm tells the bar so as it maps it, so it may slide up to
            # rest by the auto-hide rule. Either way it comes to rest in its
            # own column, at the edge or at rest there, and touching the
            # strip brings it back to exactly where it was.
            def at_rest():
                tops = set(tops_during(window, QUIET_SPELL))
                return len(tops) == 1 and tops <= {0, RESTING_TOP} and window.geometry().x == docked.x
            wait_until(at_rest, what=f"the bar at rest where it was after round trip {trip + 1}")
            move_pointer(session, docked.x + 100, 1)
            wait_for_top(window, 0)
            self.assertEqual(window.geometry(), docked, f"round trip {trip + 1}")
            # Pointed at, ready for the next minimise.
            window.move_pointer(*BACKGROUND)

    def check_into_the_status_notifier_tray(self, session, bar, window, round_trips=3):
        """The minimise button puts the bar into a StatusNotifierItem tray,
        not onto the taskbar; a second start brings it back, and it hides
        and comes back as before. (Xwayland still has its pointer where it
        last left the bar, at the minimise button, and says it entered as
        the bar is shown there again, wherever the pointer is.)"""
        window.move_pointer(BACKGROUND[0], 10)
        wait_for_top(window, 0)
        for trip in range(round_trips):
            window.click_until(MINIMISE_BUTTON, lambda: not window.is_mapped(), "the bar to leave for the tray")
            wait_until(lambda: status_notifier_items_of(session, bar.pid), what="the bar's icon in the tray")
            self.assertNotIn(hex(window.id), root_property(session, "_NET_CLIENT_LIST") or "",
                             "an ordinary minimise instead of the tray")
            # Started again from the menu or a terminal, not with the pointer
            # left where the minimise button was.
            move_pointer(session, *AWAY)
            self.assertEqual(run_bar(session).wait(), 0)
            wait_until(window.is_mapped, what="the bar back from the tray after a second start")
            self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0}, f"back, round trip {trip + 1}")
            # Pointed at as a mouse comes (KWin gives a window that appears
            # under a pointer standing still no enter), then left.
            window.move_pointer(BACKGROUND[0], HEIGHT + 20)
            window.move_pointer(BACKGROUND[0], 10)
            move_pointer(session, *AWAY)
            wait_for_top(window, RESTING_TOP)
            move_pointer(session, *STRIP)
            wait_for_top(window, 0)
            window.move_pointer(*BACKGROUND)

    def check_tray_menu_by_kwins_pointer(self, session, bar, window):
        """In Plasma's notification area a right press on the bar's icon
        opens the menu plasmashell draws from the bar's items; its first
        item brings the bar back and takes the icon away."""
        compositor = session.compositor
        without_icon = compositor.plasma_system_tray()
        window.click_until(MINIMISE_BUTTON, lambda: not window.is_mapped(), "the bar to leave for the tray")
        (item,) = wait_until(lambda: status_notifier_items_of(session, bar.pid), what="the bar's icon in the tray")
        service, path = item.split("/", 1)
        properties = gdbus_call(session, service, "/" + path, "org.freedesktop.DBus.Properties.GetAll",
                                "org.kde.StatusNotifierItem")
        # Plasma's own items are all of later categories: an application's
        # icon takes the notification area's first cell.
        self.assertIn("'Category': <'ApplicationStatus'>", properties)
        menu_path = re.search(r"'Menu': <objectpath '([^']+)'>", properties).group(1)
        tray = wait_until(lambda: (lambda now: now if now.width > without_icon.width else None)(
            compositor.plasma_system_tray()), what="the notification area to make room for the icon")
        cell = tray.width - without_icon.width

        def popups():
            return [rect for _, _, popup, rect in compositor.windows() if popup]
        self.assertEqual(popups(), [])
        click(session, tray.x + cell // 2, tray.y + tray.height // 2, button=3)
        (menu,) = wait_until(lambda: (lambda found: found if len(found) == 1 else None)(popups()),
                             what="the menu open on the right press")
        layout = gdbus_call(session, service, menu_path, "com.canonical.dbusmenu.GetLayout", "0", "-1", "[]")
        self.assertEqual(re.findall(r"'label': <'([^']*)'>", layout), MENU_IN_TRAY)
        click(session, menu.x + menu.width // 2, menu.y + menu.height // (2 * len(MENU_IN_TRAY)))
        wait_until(window.is_mapped, what="the bar back from the menu's first item")
        wait_until(lambda: not status_notifier_items_of(session, bar.pid), what="the icon gone from the tray")
        wait_until(lambda: popups() == [], what="the menu closed")

    def check_second_start_brings_it_back(self, session, window):
        """Hidden at the edge, frame and all, the bar comes back whole, its
        frame inside the screen, when the program is started again."""
        move_pointer(session, *STRIP)
        wait_for_top(window, 0)
        move_pointer(session, *AWAY)
        wait_for_top(window, RESTING_TOP)
        self.assertEqual(run_bar(session).wait(), 0)
        wait_until(lambda: window.frame_geometry().y >= 0 and top_of(window) >= 0,
                   what=f"the bar whole on screen; it is {window.geometry()} in {window.frame_geometry()}")

    def test_no_window_manager(self):
        self.check_bar(None)

    def test_icewm(self):
        self.check_bar("icewm")

    def test_openbox(self):
        self.check_bar("openbox")

    def test_kwin(self):
        self.check_bar("kwin_x11")

    def test_mutter(self):
        self.check_bar("mutter")

    def test_xfwm4(self):
        self.check_bar("xfwm4")

    def test_i3(self):
        self.check_bar("i3")

    def test_mutter_wayland_session(self):
        self.check_bar("mutter-wayland")

    def test_plasma_wayland_session(self):
        # KDE Plasma's Wayland session: kwin_wayland, plasmashell's panel
        # along the bottom with its StatusNotifierItem tray, the bar on
        # KWin's Xwayland, the pointer KWin's own.
        session, bar, window = self.check_bar("plasma-wayland")
        self.check_drag_off_the_edge(session, window)
        self.check_into_the_status_notifier_tray(session, bar, window)
        self.check_tray_menu_by_kwins_pointer(session, bar, window)

    def test_awesome(self):
        # A title bar of 22 and a border of 1 by its stock rules; its own
        # notification area in the top bar takes the icon.
        session, bar, window = self.check_bar("awesome")
        self.check_no_drift_through_the_tray(session, bar, window)
        self.check_second_start_brings_it_back(session, window)

    def test_lxde(self):
        # openbox with lxpanel along the bottom, LXDE's default: the bar
        # docks and hides as under openbox alone, and lxpanel's
        # notification area embeds its icon.
        session, bar, window = self.start("openbox", panel="lxpanel")
        self.check_no_drift_through_the_tray(session, bar, window)
        move_pointer(session, *AWAY)
        wait_for_top(window, RESTING_TOP)
        move_pointer(session, *STRIP)
        wait_for_top(window, 0)

    def test_herbstluftwm(self):
        # A tiling window manager with no minimised state: it frames the
        # bar in its own corner (a title of 22, borders of 4) and keeps at
        # least 24 rows of it on screen. The minimise button, with no
        # notification area, puts the bar away at the top edge instead of
        # doing nothing; the rows left showing bring it back.
        session, bar, window = self.start("herbstluftwm")
        wait_until(lambda: window.is_mapped() and window.geometry().width == WIDTH,
                   what=f"the bar framed; it is {window.geometry()}, {window.map_state()}")
        placed = window.geometry()
        window.click(*MINIMISE_BUTTON)
        move_pointer(session, *AWAY)
        wait_until(lambda: top_of(window) < 0, what=f"the bar put away at the top edge; it is {window.geometry()}")
        hidden = wait_until(lambda: (lambda tops: tops.pop() if len(tops) == 1 else None)(set(tops_during(window, 0.5))),
                            what="the bar to come to rest")
        self.assertLess(hidden, 0)
        self.assertTrue(window.is_mapped())
        self.assertGreaterEqual(hidden + HEIGHT, 4, "its strip is on screen")
        move_pointer(session, placed.x + 100, hidden + HEIGHT - 2)
        wait_for_top(window, 0)
        # A second start brings it back whole, frame and all.
        move_pointer(session, *AWAY)
        wait_for_top(window, hidden)
        self.assertEqual(run_bar(session).wait(), 0)
        wait_until(lambda: window.frame_geometry().y >= 0, what=f"the bar whole on screen; it is {window.frame_geometry()}")

    def test_twm(self):
        # X11's own window manager, knowing no EWMH: a title of 27 and
        # borders of 2 round every window, nothing kept above, no taskbar,
        # no notification area (trayer stands in for one).
        session, bar, window = self.check_bar("twm")
        self.check_drag_off_the_edge(session, window)
        session.start_tray()
        self.check_no_drift_through_the_tray(session, bar, window)
        self.check_second_start_brings_it_back(session, window)

    def test_spectrwm(self):
        # A tiling window manager that floats a window of fixed size and,
        # with the README's rule, leaves it where it asks to be; it moves no
        # window for its program (3.4 ignores such moves), only for the
        # user's Alt-drag. (The minimise button iconifies it, with no
        # notification area; only spectrwm's own uniconify brings it back:
        # 3.4 ignores the map asked for by a second start, see the README.)
        session, bar, window = self.start("spectrwm")
        wait_until(lambda: window.geometry() == Rect(LEFT, START_TOP, WIDTH, HEIGHT),
                   what=f"the bar at {LEFT},{START_TOP}; it is {window.geometry()}")
        self.assertIn("_NET_WM_STATE_ABOVE", window.net_wm_state())
        self.assertIn(hex(window.id), root_property(session, "_NET_CLIENT_LIST"))

        # Moved by the user near the edge, the bar asks to dock when pointed
        # at, is refused, and stays where it is, the same window it was,
        # without asking again; it takes typing all the same.
        self.alt_drag(session, window, (BACKGROUND[0], BACKGROUND[1] - START_TOP + 30))
        wait_for_top(window, 30)
        move_pointer(session, *AWAY)
        window.move_pointer(*BACKGROUND)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {30})
        move_pointer(session, *AWAY)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {30})
        # Its asks end within a second or so; then nothing about it changes.
        def settled():
            before = everything_about(session, window)
            return set(tops_during(window, 1.0)) == {30} and everything_about(session, window) == before
        wait_until(settled, timeout=10, what="the bar to settle after its refused asks")
        before = everything_about(session, window)
        self.assertEqual(set(tops_during(window, REST_SPELL)), {30})
        self.assertEqual(everything_about(session, window), before)
        self.assert_typing_after_a_click_searches(session, window, "x")

    def alt_drag(self, session, window, end):
        """Drags the window by its background with Alt held, as spectrwm's
        users move a floating window."""
        session.run(["xdotool", "keydown", "alt"])
        try:
            window.drag(BACKGROUND, end)
        finally:
            session.run(["xdotool", "keyup", "alt"])

    def test_cinnamon(self):
        # Cinnamon whole: its mutter, and its panel along the bottom with
        # an XEmbed notification area.
        session, bar, window = self.check_bar("cinnamon")
        self.check_drag_off_the_edge(session, window)
        self.check_no_drift_through_the_tray(session, bar, window)
        self.check_second_start_brings_it_back(session, window)

    def test_budgie(self):
        # budgie-wm (mutter's) with budgie-panel along the bottom and its
        # XEmbed notification area.
        session, bar, window = self.check_bar("budgie")
        self.check_drag_off_the_edge(session, window)
        self.check_no_drift_through_the_tray(session, bar, window)
        self.check_second_start_brings_it_back(session, window)
    def test_dwm(self):
        # dwm gives every client a border of a pixel, drawn by the X server
        # around the window (what the harness reads as the window's corner
        # is the border's). It has no minimised state: the minimise button
        # puts the bar away at the top edge.
        session, bar, window = self.start("dwm")
        wait_until(lambda: window.is_mapped(), what="the bar mapped")
        border = 1
        # dwm has no move loop: the bar moves itself, and a drag moves it by
        # exactly the pointer's way, whatever the border.
        for move in range(3):
            before = window.geometry()
            window.drag(BACKGROUND, (BACKGROUND[0] + 40, BACKGROUND[1] + 30))
            wait_until(lambda: window.geometry().y != before.y, what=f"drag {move + 1} to land")
            after = window.geometry()
            self.assertEqual((after.x - before.x, after.y - before.y), (40, 30), f"drag {move + 1}")
        move_pointer(session, *AWAY)
        self.move_client(session, window, LEFT, 30)
        left = window.geometry().x
        window.move_pointer(BACKGROUND[0], 10)
        wait_for_top(window, -border)
        for move in range(10):
            move_pointer(session, *AWAY)
            resting = wait_until(lambda: (lambda tops: tops.pop() if len(tops) == 1 else None)(
                set(tops_during(window, 0.5))), what=f"the bar at rest, move {move + 1}")
            self.assertLessEqual(abs(resting - RESTING_TOP), 1, f"move {move + 1}")
            self.assertEqual(window.geometry().x, left, f"move {move + 1}")
            move_pointer(session, left + 100, 1)
            wait_for_top(window, -border)
            self.assertEqual(window.geometry().x, left, f"move {move + 1}")
        # Put away in place of a minimise, it hides the same way.
        window.click(*MINIMISE_BUTTON)
        move_pointer(session, *AWAY)
        wait_until(lambda: abs(top_of(window) - RESTING_TOP) <= 1,
                   what=f"the bar put away at the top edge; it is at {top_of(window)}")
        self.assertEqual(window.geometry().x, left)
        self.assertTrue(window.is_mapped())

    def test_fvwm(self):
        # Title and borders (5, 23) by its stock configuration, and no
        # notification area: trayer stands in for one.
        session, bar, window = self.check_bar("fvwm")
        session.start_tray()
        self.check_no_drift_through_the_tray(session, bar, window)
        self.check_second_start_brings_it_back(session, window)


class BarUnderATopPanel(unittest.TestCase):
    """Xfce's and MATE's default panels along the top edge: the window
    manager keeps normal windows below it, so the bar docks over it as a
    dock, with its strip at the screen's top edge, where a pointer thrown up
    lands."""

    def test_xfwm4_with_xfce4_panel(self):
        self.check_docking_over_the_panel("xfwm4", "xfce4-panel")

    def test_marco_with_mate_panel(self):
        self.check_docking_over_the_panel("marco", "mate-panel")

    def check_docking_over_the_panel(self, window_manager, panel):
        bar_path = require_bar()
        require_programs(panel)
        session = self.enterContext(XSession(window_manager=window_manager, session_bus=True))
        handler = register_url_handler(session, "recorder")
        # With a fresh configuration folder the panel takes its desktop's
        # default layout: a panel along the top edge (MATE's, one more
        # along the bottom).
        session.spawn_service(panel, [panel])
        panel_bottom = int(wait_until(lambda: (root_property(session, "_NET_WORKAREA") or "0, 0").split(", ")[1] != "0"
                                      and root_property(session, "_NET_WORKAREA").split(", ")[1],
                                      what="the panel to reserve the top edge"))
        bar = run_bar(session, bar_path)
        window = bar.wait_for_window()

        # Dragged up, it is held below the panel (marco leaves a row more).
        window.drag(BACKGROUND, (BACKGROUND[0], BACKGROUND[1] - top_of(window)))
        wait_until(lambda: panel_bottom <= top_of(window) <= panel_bottom + 1,
                   what=f"the bar held below the panel; it is at {top_of(window)}")
        move_pointer(session, *AWAY)
        held = top_of(window)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {held})
        # (mate-panel grows by a row once its applets are in.)
        work_area = root_property(session, "_NET_WORKAREA")
        # Pointed at again, it docks over the panel and stays while pointed at.
        move_pointer(session, LEFT + BACKGROUND[0], held + 10)
        wait_for_top(window, 0)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})
        save_picture(session, f"desktop-{window_manager}-panel-docked.png", (LEFT - 50, 0, WIDTH + 100, 80))

        move_pointer(session, *AWAY)
        wait_for_top(window, RESTING_TOP)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {RESTING_TOP})
        self.assertEqual(root_property(session, "_NET_WORKAREA"), work_area)
        save_picture(session, f"desktop-{window_manager}-panel-hidden.png", (LEFT - 50, 0, WIDTH + 100, 80))

        # A second start brings it back whole below the panel, a normal
        # window; pointed at, it docks over the panel again.
        self.assertEqual(run_bar(session, bar_path).wait(), 0)
        wait_until(lambda: panel_bottom <= top_of(window) <= held,
                   what=f"the bar whole below the panel; it is at {top_of(window)}")
        wait_until(lambda: "_NET_WM_WINDOW_TYPE_DOCK" not in window.window_types(), what="a normal window")
        move_pointer(session, LEFT + BACKGROUND[0], held + 10)
        wait_for_top(window, 0)
        move_pointer(session, *AWAY)
        wait_for_top(window, RESTING_TOP)

        # Its strip lies over the panel's top rows, where the pointer finds it.
        move_pointer(session, *STRIP)
        wait_for_top(window, 0)
        window.click(*EDIT1)
        type_text(session, "x")
        window.click(*SEARCH_BUTTON)
        self.assertTrue(handler.wait_for_records(1)[0].args[0].endswith(b"x"))

        # Put into the panel's tray while docked over the panel, a second
        # start brings it back whole below the panel too, a normal window,
        # with the pointer still where the minimise button was: over the
        # panel, where the bar is shown for a moment as it comes back. (It
        # is not always shown there long enough to be crossed: a few times.)
        for _ in range(4):
            window.click_until(MINIMISE_BUTTON, lambda: not window.is_mapped(), "the bar to leave the screen")
            wait_until(lambda: len(status_notifier_items(session)) == 1, what="the bar's icon in the panel")
            self.assertEqual(run_bar(session, bar_path).wait(), 0)
            wait_until(lambda: window.is_mapped() and panel_bottom <= top_of(window) <= held,
                       what=f"the bar back whole below the panel; it is at {top_of(window)}")
            wait_until(lambda: "_NET_WM_WINDOW_TYPE_DOCK" not in window.window_types(), what="a normal window")
            back = top_of(window)
            self.assertEqual(set(tops_during(window, QUIET_SPELL)), {back})
            move_pointer(session, *AWAY)
            move_pointer(session, LEFT + BACKGROUND[0], back + 10)
            wait_for_top(window, 0)
        # On screen, docked over the panel: below it, the pointer still on it.
        self.assertEqual(run_bar(session, bar_path).wait(), 0)
        wait_until(lambda: panel_bottom <= top_of(window) <= held,
                   what=f"the bar whole below the panel; it is at {top_of(window)}")
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {top_of(window)})
        move_pointer(session, *AWAY)
        move_pointer(session, LEFT + BACKGROUND[0], top_of(window) + 10)
        wait_for_top(window, 0)

        # Dragged down off the edge, it is a normal window on the taskbar again.
        window.drag(BACKGROUND, (BACKGROUND[0], BACKGROUND[1] + 200))
        wait_for_top(window, 200)
        wait_until(lambda: "_NET_WM_WINDOW_TYPE_DOCK" not in window.window_types(), what="a normal window")
        self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", window.net_wm_state())


if __name__ == "__main__":
    unittest.main()
