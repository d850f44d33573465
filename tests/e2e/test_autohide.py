"""The bar's top-edge auto-hide on a real X server, driven by real pointer
motion: docking, sliding up to rest with a strip showing, coming back when
the strip is touched, and the engine list, which must not let a docked bar
slide away. Needs YZ_BAR (set by CTest when the build has yanzhou-search)."""

import time
import unittest

from harness import (
    top_of, tops_during, wait_for_top, IMPORT, PngImage, WaitTimeout, click, find_windows, move_pointer,
    register_url_handler, require_bar, press_keys, require_programs, root_property, screenshot, screenshot_dir,
    type_text, wait_until, run_bar, start_bar)
from bar_layout import (
    LEFT, START_TOP, WIDTH, HEIGHT, RESTING_TOP, LABEL, BACKGROUND, ENGINE_TEXT, ENGINE_ARROW,
    EDIT1, SEARCH_BUTTON, MINIMISE_BUTTON)


# The rows of a hidden bar left on screen.
SHOWING = HEIGHT + RESTING_TOP
# Root coordinates well away from the bar.
AWAY = (700, 400)
# Long enough for a slide that should not happen to show: it would start on
# the first 50 ms tick and be over in 1.15 s.
QUIET_SPELL = 1.6
# What the bar reserves along the top edge under openbox, which holds a dock
# short of -46 otherwise: 4 pixels over its width, for as long as it is docked.
DOCKED_STRUT = f"0, 0, {SHOWING}, 0, 0, 0, 0, 0, {LEFT}, {LEFT + WIDTH - 1}, 0, 0"
# Openbox reads a window's type when it maps it: the first hide stops at 90 %
# off screen, where the bar asks again with its strip reserved.
HELD_BEFORE_THE_STRUT = {"openbox": -45}


def wait_for_strut(window, strut):
    """Waits for the strip the bar reserves along the top edge to be `strut`
    (None: nothing reserved); the bar updates it once its move is done."""
    try:
        wait_until(lambda: window.property("_NET_WM_STRUT_PARTIAL") == strut, interval=0.02,
                   what=f"_NET_WM_STRUT_PARTIAL to be {strut}")
    except WaitTimeout as error:
        raise WaitTimeout(f"{error}; it is {window.property('_NET_WM_STRUT_PARTIAL')}") from None


def save_strip(session, name):
    """Keeps a picture of the screen's top edge around the bar."""
    folder = screenshot_dir()
    if not folder:
        return
    require_programs(IMPORT)
    session.run([IMPORT, "-silent", "-window", "root", "-crop", f"{WIDTH + 100}x60+{LEFT - 50}+0", "+repage",
                 "-depth", "8", f"PNG24:{folder / name}"], timeout=60)


class AutoHideTestCase(unittest.TestCase):
    window_managers = (None, "openbox")

    def setUp(self):
        self.bar_path = require_bar()

    def start_bar(self, window_manager):
        session, bar, window = start_bar(self, window_manager=window_manager)
        self.assertEqual(window.geometry().y, START_TOP)
        return session, bar, window

    def drag_to_top(self, window, top):
        """Drags the bar by its background until its top is `top`."""
        window.drag(BACKGROUND, (BACKGROUND[0], BACKGROUND[1] + top - top_of(window)))
        wait_for_top(window, top)

    def hide(self, session, window):
        """Takes the pointer off a docked bar and waits for it to rest."""
        move_pointer(session, *AWAY)
        return wait_for_top(window, RESTING_TOP)


class SlideTest(AutoHideTestCase):
    def test_docked_bar_slides_up_and_rests_with_four_pixels_showing(self):
        for name in (None, "openbox", "jwm"):
            with self.subTest(window_manager=name):
                session, bar, window = self.start_bar(name)
                if name == "jwm":
                    # jwm's move loop misses xdotool's drag; an enter docks
                    # a bar placed a little below the edge as well.
                    session.run(["xdotool", "windowmove", str(window.id), str(LEFT), "30"])
                    wait_for_top(window, 30)
                    window.move_pointer(BACKGROUND[0], 10)
                    wait_for_top(window, 0)
                else:
                    self.drag_to_top(window, 0)
                # The pointer is still on it: it stays.
                self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})
                docked = screenshot(session, session.tmp / "docked.png", window=window)

                started = time.monotonic()
                seen = self.hide(session, window)
                print(f"\n  {name or 'no window manager'}: docked to rest in {time.monotonic() - started:.2f} s")
                # Up by steps of two, never back down, never past the rest.
                path = [top for i, top in enumerate(seen) if i == 0 or top != seen[i - 1]]
                self.assertEqual(path, sorted(path, reverse=True))
                held = HELD_BEFORE_THE_STRUT.get(name)
                self.assertTrue(all(top % 2 == 0 or top == held for top in path), path)
                self.assertTrue(all(RESTING_TOP <= top <= 0 for top in path), path)
                self.assertEqual(set(tops_during(window, 0.5)), {RESTING_TOP})

                # The strip on screen is the bar's lowest rows; the row under it is bare.
                root = PngImage(screenshot(session, session.tmp / "hidden.png"))
                bar_image = PngImage(docked)
                for y in range(SHOWING):
                    self.assertEqual([root.pixel(LEFT + x, y) for x in range(WIDTH)],
                                     [bar_image.pixel(x, HEIGHT - SHOWING + y) for x in range(WIDTH)], f"row {y}")
                self.assertEqual({root.pixel(LEFT + x, SHOWING) for x in range(WIDTH)}, {root.pixel(0, SHOWING)})
                save_strip(session, f"autohide-hidden-strip-{name or 'no-wm'}.png")

                # Hidden, it is a dock that reserves nothing (but under
                # openbox), and keeps its place in the stacking.
                strut = DOCKED_STRUT if name == "openbox" else None
                wait_for_strut(window, strut)
                self.assertEqual(window.window_types(), ["_NET_WM_WINDOW_TYPE_DOCK"])
                if name:
                    self.assertIn("_NET_WM_STATE_ABOVE", window.net_wm_state())
                    self.assertIn(hex(window.id), root_property(session, "_NET_CLIENT_LIST"))
                # Back, it is a normal window again, on the taskbar; what it
                # reserves stays as it was.
                move_pointer(session, 300, 1)
                wait_for_top(window, 0)
                self.assertEqual(window.property("_NET_WM_STRUT_PARTIAL"), strut)
                self.assertNotIn("_NET_WM_WINDOW_TYPE_DOCK", window.window_types())
                if name:
                    self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", window.net_wm_state())
                    self.assertIn("_NET_WM_STATE_ABOVE", window.net_wm_state())
                session.close()

    def test_touching_the_strip_brings_the_bar_back_at_once(self):
        for name in self.window_managers:
            with self.subTest(window_manager=name):
                session, bar, window = self.start_bar(name)
                self.drag_to_top(window, 0)
                self.hide(session, window)

                move_pointer(session, 300, 1)
                self.assertLessEqual(set(wait_for_top(window, 0)), {RESTING_TOP, 0})
                # The pointer is on it now: it stays.
                self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})
                session.close()

    def test_crossing_the_bar_s_own_controls_does_not_start_the_slide(self):
        for name in self.window_managers:
            with self.subTest(window_manager=name):
                session, bar, window = self.start_bar(name)
                self.drag_to_top(window, 0)
                seen = []
                for spot in (EDIT1, BACKGROUND, ENGINE_TEXT, ENGINE_ARROW, LABEL, MINIMISE_BUTTON, SEARCH_BUTTON):
                    window.move_pointer(*spot)
                    seen += tops_during(window, 0.2)
                # Resting on a button till its tooltip shows.
                wait_until(lambda: [w for w in find_windows(session, pid=bar.pid) if w != window],
                           what="the search button's tooltip")
                seen += tops_during(window, QUIET_SPELL)
                window.move_pointer(*EDIT1)
                seen += tops_during(window, QUIET_SPELL)
                self.assertEqual(set(seen), {0})
                session.close()

    def test_bar_at_top_30_stays_on_leave_and_docks_on_enter(self):
        for name in self.window_managers:
            with self.subTest(window_manager=name):
                session, bar, window = self.start_bar(name)
                self.drag_to_top(window, 30)
                move_pointer(session, *AWAY)
                self.assertEqual(set(tops_during(window, QUIET_SPELL)), {30})
                self.assertIsNone(window.property("_NET_WM_STRUT_PARTIAL"))

                move_pointer(session, 300, 35)
                self.assertLessEqual(set(wait_for_top(window, 0)), {30, 0})
                # Docked and showing, it reserves nothing.
                self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})
                self.assertIsNone(window.property("_NET_WM_STRUT_PARTIAL"))
                session.close()


class DragAwayTest(AutoHideTestCase):
    """The user's drag is the user's: the crossing that ends a window
    manager's move loop (openbox sends it before the bar hears of its new
    place) is no pointer entering the bar."""

    def reveal(self, session, window):
        self.drag_to_top(window, 0)
        self.hide(session, window)
        move_pointer(session, 300, 1)
        wait_for_top(window, 0)

    def test_a_bar_dragged_off_the_edge_stays_where_it_is_let_go(self):
        for name in self.window_managers:
            session, bar, window = self.start_bar(name)
            for how, grip in (("docked", BACKGROUND), ("revealed", LABEL)):
                with self.subTest(window_manager=name, bar=how, dragged_by=grip):
                    if how == "docked":
                        self.drag_to_top(window, 0)
                    else:
                        self.reveal(session, window)
                    window.drag(grip, (grip[0], grip[1] + 150))
                    wait_for_top(window, 150)
                    self.assertEqual(set(tops_during(window, QUIET_SPELL)), {150}, "with the pointer on it")
                    move_pointer(session, *AWAY)
                    self.assertEqual(set(tops_during(window, QUIET_SPELL)), {150}, "after the pointer left")
                    window.move_pointer(*grip)
            session.close()

    def test_a_bar_dragged_from_the_edge_to_30_docks_at_the_next_enter(self):
        for name in self.window_managers:
            with self.subTest(window_manager=name):
                session, bar, window = self.start_bar(name)
                self.drag_to_top(window, 0)
                window.drag(BACKGROUND, (BACKGROUND[0], BACKGROUND[1] + 30))
                wait_for_top(window, 30)
                self.assertEqual(set(tops_during(window, QUIET_SPELL)), {30}, "with the pointer on it")
                move_pointer(session, *AWAY)
                self.assertEqual(set(tops_during(window, QUIET_SPELL)), {30})
                move_pointer(session, 300, 35)
                wait_for_top(window, 0)
                self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})
                session.close()

    def test_a_bar_brought_back_by_a_second_start_can_be_dragged_away(self):
        session, bar, window = self.start_bar("openbox")
        self.drag_to_top(window, 0)
        self.hide(session, window)
        self.assertEqual(run_bar(session).wait(), 0)
        wait_until(lambda: top_of(window) >= 0, what=f"the bar back on screen; it is at {top_of(window)}")
        top = top_of(window)
        window.drag(BACKGROUND, (BACKGROUND[0], BACKGROUND[1] + 150))
        wait_for_top(window, top + 150)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {top + 150})
        move_pointer(session, *AWAY)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {top + 150})


class EngineListTest(AutoHideTestCase):
    def open_list(self, session, bar, window):
        return window.click_until(ENGINE_ARROW, lambda: [w for w in find_windows(session, pid=bar.pid) if w != window],
                                  "the engine list")[0]

    def test_picking_an_engine_with_the_pointer_keeps_a_docked_bar(self):
        for name in self.window_managers:
            with self.subTest(window_manager=name):
                session, bar, window = self.start_bar(name)
                handler = register_url_handler(session, "recorder")
                self.drag_to_top(window, 0)

                # Over the list, below the bar, the bar stays while the list is open.
                engines = self.open_list(session, bar, window)
                area = engines.geometry()
                self.assertGreater(area.y + area.height, HEIGHT)
                move_pointer(session, area.x + 20, area.y + area.height - 20)
                self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})

                # A pick that leaves the pointer off the bar lets it slide...
                click(session, area.x + 20, area.y + area.height - 20)
                wait_until(lambda: not engines.is_mapped(), what="the list to close")
                wait_for_top(window, RESTING_TOP)
                # ...and it comes back to search with the engine picked.
                move_pointer(session, 300, 1)
                wait_for_top(window, 0)
                window.click(*EDIT1)
                type_text(session, "x")
                window.click(*SEARCH_BUTTON)
                address = handler.wait_for_records(1)[0].args[0]
                self.assertNotIn(b"baidu", address)
                self.assertTrue(address.endswith(b"x"), address)

                # A pick over the bar (the list's first row lies over it) keeps it docked.
                engines = self.open_list(session, bar, window)
                first_row = (engines.geometry().x + 20, engines.geometry().y + 5)
                self.assertLess(first_row[1], HEIGHT)
                click(session, *first_row)
                wait_until(lambda: not engines.is_mapped(), what="the list to close")
                self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})
                window.click(*SEARCH_BUTTON)
                self.assertIn(b"baidu", handler.wait_for_records(2)[1].args[0])
                session.close()

    def test_the_query_box_menu_keeps_a_docked_bar(self):
        for name in self.window_managers:
            with self.subTest(window_manager=name):
                session, bar, window = self.start_bar(name)
                self.drag_to_top(window, 0)
                window.click(*EDIT1, button=3)
                menu = wait_until(lambda: [w for w in find_windows(session, pid=bar.pid) if w != window],
                                  what="the query box's menu")[0]
                area = menu.geometry()
                self.assertGreater(area.y + area.height - 10, HEIGHT)
                move_pointer(session, area.x + 10, area.y + area.height - 10)
                self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})

                press_keys(session, "Escape")
                wait_until(lambda: not menu.is_mapped(), what="the menu to close")
                wait_for_top(window, RESTING_TOP)
                session.close()


if __name__ == "__main__":
    unittest.main()
