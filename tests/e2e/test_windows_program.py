"""The Windows program (yanzhou-search.exe) under Wine on a real X server
with openbox and trayer: its window, the search through Wine's shell and
the real xdg-open, the empty-query box, closing, dragging and the top-edge
slide to rest. Needs YZ_BAR naming the .exe (set by CTest in the windows build)."""

import unittest

from harness import (
    Rect, XSession, logo_folder, move_pointer, register_url_handler, require_bar, run_wine_app,
    tops_during, type_text, wait_for_top, wait_until)
from harness.input import add_keysyms, _keysym
from bar_layout import BACKGROUND, CLOSE_BUTTON, EDIT1, HEIGHT, LEFT, SEARCH_BUTTON, START_TOP, WIDTH
from bar_texts import BAR_TITLE, FORM1_CAPTION

QUERY = "天气"
BAIDU_ADDRESS = b"https://www.baidu.com/baidu?word=%CC%EC%C6%F8"
# openbox keeps a managed window at least 90% on screen: a 50-pixel bar
# stops at -45, one pixel short of where the slide would rest.
RESTING_TOP_UNDER_OPENBOX = -45


class WindowsProgramTest(unittest.TestCase):
    def setUp(self):
        self.exe = require_bar()
        if not self.exe.endswith(".exe"):
            raise unittest.SkipTest(f"YZ_BAR names {self.exe}, not the Windows program")

    def start(self):
        session = self.enterContext(XSession(window_manager="openbox", tray=True))
        session.start_tray()
        # Wine reads the keyboard map when it starts: the Chinese keysyms
        # the tests type are bound before.
        add_keysyms(session, sorted({_keysym(c) for c in QUERY}))
        handler = register_url_handler(session, "recorder")
        bar = run_wine_app(session, self.exe, cwd=logo_folder(session))
        window = bar.wait_for_window(name=FORM1_CAPTION, timeout=60)
        return session, handler, bar, window

    def test_bar_at_208_99_350_by_50_searches_and_closes(self):
        session, handler, bar, window = self.start()
        self.assertEqual(window.geometry(), Rect(LEFT, START_TOP, WIDTH, HEIGHT))

        window.click(*EDIT1)
        type_text(session, QUERY)
        window.click(*SEARCH_BUTTON)
        self.assertEqual(handler.wait_for_records(1)[0].args, [BAIDU_ADDRESS])

        window.click(*CLOSE_BUTTON)
        self.assertEqual(bar.wait(), 0)

    def test_empty_query_asks_for_one_and_opens_nothing(self):
        session, handler, bar, window = self.start()
        window.click(*SEARCH_BUTTON)
        # The application's own window has that title too, at no size.
        box = bar.wait_for_window(name=BAR_TITLE, predicate=lambda w: w.geometry().width > 1, timeout=30)
        self.assertTrue(box.is_mapped())
        self.assertEqual(handler.records(), [])

    def test_dragging_by_the_background_moves_the_bar(self):
        session, handler, bar, window = self.start()
        window.drag(BACKGROUND, (BACKGROUND[0] + 150, BACKGROUND[1] + 200))
        wait_until(lambda: window.geometry() == Rect(LEFT + 150, START_TOP + 200, WIDTH, HEIGHT),
                   what=f"the bar moved by 150,200; it is at {window.geometry()}")

    def test_bar_near_the_edge_docks_and_slides_up_to_rest(self):
        session, handler, bar, window = self.start()
        # Dropped 30 below the edge with the pointer on it: the enter that
        # ends the drag docks it at 0, and with the pointer now below it, it
        # slides up and rests with its strip showing.
        window.drag(BACKGROUND, (BACKGROUND[0], BACKGROUND[1] - START_TOP + 30))
        seen = wait_for_top(window, RESTING_TOP_UNDER_OPENBOX)
        self.assertIn(0, seen)
        self.assertEqual(set(tops_during(window, 0.5)), {RESTING_TOP_UNDER_OPENBOX}, "the bar stays at rest")

    def test_touching_the_strip_brings_the_bar_back_and_keeps_it(self):
        session, handler, bar, window = self.start()
        window.drag(BACKGROUND, (BACKGROUND[0], BACKGROUND[1] - START_TOP + 30))
        wait_for_top(window, RESTING_TOP_UNDER_OPENBOX)

        move_pointer(session, LEFT + BACKGROUND[0], 1)
        self.assertLessEqual(set(wait_for_top(window, 0)), {RESTING_TOP_UNDER_OPENBOX, 0})
        # The pointer is on it now: it stays.
        self.assertEqual(set(tops_during(window, 1.5)), {0}, "the bar stays while the pointer is on it")

        move_pointer(session, LEFT + BACKGROUND[0], START_TOP + 200)
        wait_for_top(window, RESTING_TOP_UNDER_OPENBOX)


if __name__ == "__main__":
    unittest.main()
