"""The bar is never lost off screen: a second start brings it back whole
wherever it was (hidden at the top edge, off the screen), and a screen that
shrinks brings back a bar left outside it. Needs YZ_BAR."""

import unittest

from harness import (
    move_pointer, require_bar, resize_screen, tops_during, wait_for_top, wait_until, run_bar, start_bar)
from bar_layout import LEFT, START_TOP, WIDTH, HEIGHT, RESTING_TOP, BACKGROUND

AWAY = (700, 400)
QUIET_SPELL = 1.6


class NeverLostTest(unittest.TestCase):
    def setUp(self):
        self.bar_path = require_bar()

    def start(self, window_manager):
        session, bar, window = start_bar(self, window_manager=window_manager)
        wait_for_top(window, START_TOP)
        return session, bar, window

    def second_start(self, session):
        self.assertEqual(run_bar(session).wait(), 0)

    def test_a_second_start_brings_back_a_hidden_bar_as_a_normal_window(self):
        for name in (None, "openbox"):
            with self.subTest(window_manager=name):
                session, bar, window = self.start(name)
                session.run(["xdotool", "windowmove", str(window.id), str(LEFT), "20"])
                wait_for_top(window, 20)
                window.move_pointer(*BACKGROUND)
                wait_for_top(window, 0)
                move_pointer(session, *AWAY)
                wait_for_top(window, RESTING_TOP)

                self.second_start(session)
                wait_for_top(window, 0)
                # It stays, though the pointer is not on it.
                self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})
                self.assertNotIn("_NET_WM_WINDOW_TYPE_DOCK", window.window_types())
                session.close()

    def test_a_second_start_brings_back_a_bar_off_the_screen(self):
        session, bar, window = self.start(None)
        session.run(["xdotool", "windowmove", str(window.id), "1500", "-300"])
        wait_until(lambda: window.geometry().x == 1500, what="the bar off the screen")
        self.second_start(session)
        wait_until(lambda: (window.geometry().x, window.geometry().y) == (1280 - WIDTH, 0),
                   what=f"the bar whole on the screen; it is {window.geometry()}")

    def test_a_screen_that_shrinks_brings_back_a_bar_left_outside(self):
        session, bar, window = self.start(None)
        session.run(["xdotool", "windowmove", str(window.id), "1000", "600"])
        wait_until(lambda: (window.geometry().x, window.geometry().y) == (1000, 600), what="the bar at 1000,600")
        resize_screen(session, 800, 600)
        wait_until(lambda: (window.geometry().x, window.geometry().y) == (800 - WIDTH, 600 - HEIGHT),
                   what=f"the bar back inside the 800x600 screen; it is {window.geometry()}")
        # A bar that was inside stays where it was.
        resize_screen(session, 1280, 800)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {600 - HEIGHT})


if __name__ == "__main__":
    unittest.main()
