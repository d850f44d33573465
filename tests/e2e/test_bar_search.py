"""The bar on a real X server: its window, the search command through the
real xdg-open, a real browser at the end of the chain, and closing.
Needs YZ_BAR (set by CTest when the build has yanzhou-search)."""

import subprocess
import unittest

from harness import (
    WINDOW_MANAGERS, LoopbackHTTPSServer, PngImage, Rect, find_windows, mouse_down, mouse_up, press_keys,
    register_https_url_handler, register_url_handler, require_bar, require_programs, screenshot, screenshot_dir,
    type_text, wait_until, start_bar, WaitTimeout)
from bar_layout import LEFT, START_TOP, WIDTH, HEIGHT, LABEL, BACKGROUND, EDIT1, SEARCH_BUTTON, CLOSE_BUTTON
from bar_texts import BAR_TITLE

# Where the bar starts, in root coordinates.
START_PLACE = Rect(LEFT, START_TOP, WIDTH, HEIGHT)
# Client coordinates of the bar's parts.
SEARCH_BUTTON_AREA = Rect(264, 14, 80, 32)

QUERY = "天气&#+ x"
BAIDU_ADDRESS = "https://www.baidu.com/baidu?word=%CC%EC%C6%F8%26%23%2B%20x"
BAIDU_REQUEST_LINE = b"GET /baidu?word=%CC%EC%C6%F8%26%23%2B%20x HTTP/1.1"


class BarTestCase(unittest.TestCase):
    def setUp(self):
        self.bar_path = require_bar()

    def search(self, session, window, query):
        window.click(*EDIT1)
        type_text(session, query)
        window.click(*SEARCH_BUTTON)

    def region(self, session, window, area, name=None):
        """The pixels of an area of the bar (client coordinates) as a tuple."""
        folder = screenshot_dir()
        path = session.tmp / "shot.png"
        screenshot(session, path, window=window)
        if name and folder:
            screenshot(session, folder / name, window=window)
        image = PngImage(path)
        return tuple(image.pixel(x, y) for y in range(area.y, area.y + area.height)
                     for x in range(area.x, area.x + area.width))


class WindowTest(BarTestCase):
    def test_strip_of_350_by_50_at_208_99_kept_above(self):
        for name in (None, *WINDOW_MANAGERS):
            with self.subTest(window_manager=name):
                session, bar, window = start_bar(self, window_manager=name)
                self.assertEqual(window.geometry(), START_PLACE)
                self.assertEqual(window.frame_geometry(), START_PLACE)
                self.assertIn("_NET_WM_STATE_ABOVE", window.net_wm_state())
                session.close()

    def test_dragging_by_label_or_background_moves_it_and_by_the_edit_box_does_not(self):
        for name in (None, "openbox"):
            for grip, moves in ((LABEL, True), (BACKGROUND, True), (EDIT1, False)):
                with self.subTest(window_manager=name, grip=grip):
                    session, bar, window = start_bar(self, window_manager=name)
                    window.drag(grip, (grip[0] + 150, grip[1] + 200))
                    if moves:
                        wait_until(lambda: window.geometry() == Rect(LEFT + 150, START_TOP + 200, WIDTH, HEIGHT),
                                   what=f"the bar moved by 150,200; it is at {window.geometry()}")
                    else:
                        # Give a wrong move every chance to show, then look.
                        window.drag(grip, (grip[0] + 150, grip[1] + 200))
                        self.assertEqual(window.geometry(), START_PLACE)
                    session.close()

    def test_close_button_ends_the_program_with_status_0(self):
        session, bar, window = start_bar(self, window_manager="openbox")
        window.click(*CLOSE_BUTTON)
        self.assertEqual(bar.wait(), 0)


class SearchTest(BarTestCase):
    def test_search_hands_the_exact_address_to_xdg_open(self):
        # As on a Wayland desktop: the bar picks X11 for itself, and the
        # browser still gets the user's environment, without that choice.
        wayland = {"WAYLAND_DISPLAY": "wayland-yz-none", "XDG_SESSION_TYPE": "wayland"}
        session, bar, window = start_bar(self, window_manager="openbox", extra_env=wayland)
        handler = register_url_handler(session, "recorder")
        self.search(session, window, QUERY)
        record = handler.wait_for_records(1)[0]
        self.assertEqual(record.args, [BAIDU_ADDRESS.encode("ascii")])
        self.assertNotIn("QT_QPA_PLATFORM", record.env)
        self.assertEqual(record.env.get("WAYLAND_DISPLAY"), "wayland-yz-none")

        # The bar stays as it was, and each click launches anew.
        self.assertTrue(bar.running())
        self.assertEqual(window.geometry(), START_PLACE)
        window.click(*SEARCH_BUTTON)
        self.assertEqual([r.args for r in handler.wait_for_records(2)], [[BAIDU_ADDRESS.encode("ascii")]] * 2)

    def test_the_message_box_is_centred_on_the_screen_frame_included(self):
        # Openbox draws a title bar and a border round the box; with no
        # window manager the box is its own frame.
        for window_manager in ("openbox", None):
            with self.subTest(window_manager=window_manager):
                session, bar, window = start_bar(self, window_manager=window_manager)
                window.click(*SEARCH_BUTTON)
                message = wait_until(lambda: [w for w in find_windows(session, pid=bar.pid) if w != window],
                                     what="the empty-query message")[0]
                width, height = session.size

                def off_centre():
                    frame = message.frame_geometry()
                    return (2 * frame.x + frame.width - width, 2 * frame.y + frame.height - height)
                try:
                    wait_until(lambda: all(abs(d) <= 1 for d in off_centre()), timeout=5,
                               what="the box centred")
                except WaitTimeout:
                    self.fail(f"the box's frame is off the screen's centre by {off_centre()} "
                              f"half-pixels: {message.frame_geometry()} on {width}x{height}")
                if window_manager:
                    self.assertGreater(message.frame_geometry().height, message.geometry().height)
                press_keys(session, "Return")
                wait_until(lambda: not message.is_mapped(), what="the message to close")
                session.close()

    def test_empty_query_shows_the_message_and_launches_nothing(self):
        session, bar, window = start_bar(self, window_manager="openbox")
        handler = register_url_handler(session, "recorder")
        window.click(*SEARCH_BUTTON)
        message = wait_until(lambda: [w for w in find_windows(session, pid=bar.pid) if w != window],
                             what="the empty-query message")[0]
        self.assertEqual(message.title(), BAR_TITLE)
        folder = screenshot_dir()
        if folder:
            screenshot(session, folder / "bar-empty-query-message.png")
        press_keys(session, "Return")
        wait_until(lambda: not message.is_mapped(), what="the message to close")

        # Had the empty query launched anything, its record would come first.
        self.search(session, window, "x")
        records = handler.wait_for_records(1)
        self.assertEqual([r.args for r in records], [[b"https://www.baidu.com/baidu?word=x"]])

    def test_search_reaches_a_real_browser_as_the_exact_request_line(self):
        session, bar, window = start_bar(self, window_manager="openbox")
        server = self.enterContext(LoopbackHTTPSServer())
        register_https_url_handler(session, server, hosts=["www.baidu.com"])
        self.search(session, window, QUERY)
        lines = server.wait_for_requests(1, timeout=90)
        self.assertEqual(lines[0], BAIDU_REQUEST_LINE)


# The query box's limit in UTF-16 code units (search::kMaxQueryLength):
# (128 KiB - 1 - 8 KiB launcher reserve - (len("https://") + 253 + 64)) // 12.
QUERY_LIMIT = (128 * 1024 - 1 - 8 * 1024 - (8 + 253 + 64)) // 12
# A character outside code page 936: four GB18030 bytes in the address.
OUTSIDE_CODE_PAGE = "\u00c0"
OUTSIDE_CODE_PAGE_ENCODED = b"%810%868"
BAIDU_PREFIX = b"https://www.baidu.com/baidu?word="


class HugePasteTest(BarTestCase):
    def set_clipboard(self, session, text):
        require_programs("xclip")
        # xclip stays behind to serve the selection; its output goes nowhere
        # so that this call returns.
        subprocess.run(["xclip", "-selection", "clipboard", "-i"], input=text.encode(), env=session.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=30)

    def test_a_paste_beyond_the_limit_is_cut_to_it_and_reaches_the_browser_whole(self):
        session, bar, window = start_bar(self, window_manager="openbox")
        handler = register_url_handler(session, "recorder")
        self.set_clipboard(session, OUTSIDE_CODE_PAGE * (QUERY_LIMIT + 5000))
        window.click(*EDIT1)
        press_keys(session, "ctrl+v")
        window.click(*SEARCH_BUTTON)
        record = handler.wait_for_records(1)[0]
        self.assertEqual(record.args, [BAIDU_PREFIX + OUTSIDE_CODE_PAGE_ENCODED * QUERY_LIMIT])

        # The box still answers at its limit: a typed letter only goes in
        # after a deletion.
        window.click(*EDIT1)
        press_keys(session, "End")
        type_text(session, "y")
        press_keys(session, "BackSpace")
        type_text(session, "x")
        window.click(*SEARCH_BUTTON)
        records = handler.wait_for_records(2)
        self.assertEqual(records[1].args,
                         [BAIDU_PREFIX + OUTSIDE_CODE_PAGE_ENCODED * (QUERY_LIMIT - 1) + b"x"])
        self.assertTrue(bar.running())


class LookTest(BarTestCase):
    def test_search_button_faces_for_pointer_over_and_pressed(self):
        session, bar, window = start_bar(self, window_manager="openbox")
        window.move_pointer(*BACKGROUND)
        normal = self.region(session, window, SEARCH_BUTTON_AREA, "bar-normal.png")

        window.move_pointer(*SEARCH_BUTTON)
        hover = wait_until(lambda: (lambda r: r if r != normal else None)(
            self.region(session, window, SEARCH_BUTTON_AREA)), what="the pointer-over face")
        self.region(session, window, SEARCH_BUTTON_AREA, "bar-search-hover.png")

        handler = register_url_handler(session, "recorder")
        mouse_down(session)
        try:
            wait_until(lambda: (lambda r: r if r not in (normal, hover) else None)(
                self.region(session, window, SEARCH_BUTTON_AREA)), what="the pressed face")
            self.region(session, window, SEARCH_BUTTON_AREA, "bar-search-pressed.png")
        finally:
            mouse_up(session)
        # Released over the button with an empty query: the message, no launch.
        wait_until(lambda: len(find_windows(session, pid=bar.pid)) > 1, what="the empty-query message")
        self.assertEqual(handler.records(), [])


if __name__ == "__main__":
    unittest.main()
