"""Chinese typed into the bar through a real input method, the way its
users type: fcitx5 with its pinyin engine and the Qt 6 frontend, on a
private Xvfb with a session bus. The candidates it shows while a word is
being composed must not let a docked bar slide away. Needs YZ_BAR (set by
CTest when the build has yanzhou-search)."""

import unittest

from harness import (
    XSession, find_windows, move_pointer, press_keys, register_url_handler, require_bar, require_programs,
    wait_until, run_bar)
from bar_layout import LEFT, RESTING_TOP, BACKGROUND, EDIT1, SEARCH_BUTTON
from test_window_managers import AWAY, QUIET_SPELL, STRIP, save_picture, top_of, tops_during, wait_for_top

# A profile with the pinyin engine as the one in use, and every input
# context active from the start, as a user who types Chinese sets it up.
PROFILE = """[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
"""
CONFIG = """[Behavior]
ActiveByDefault=True
ShareInputState=No
"""


class InputMethodTest(unittest.TestCase):
    def setUp(self):
        self.bar_path = require_bar()
        require_programs("fcitx5", "busctl")

    def start_input_method(self, session):
        folder = session.config_home / "fcitx5"
        folder.mkdir(parents=True)
        (folder / "profile").write_text(PROFILE)
        (folder / "config").write_text(CONFIG)
        session.spawn_service("fcitx5", ["fcitx5", "--disable=notificationitem,notifications,clipboard"])

        def serving():
            names = session.run(["busctl", "--user", "--list", "--no-legend"], check=False).stdout
            return b"org.fcitx.Fcitx5" in names
        wait_until(serving, timeout=30, what="fcitx5 on the session bus")

    def test_pinyin_typed_into_a_docked_bar_searches_for_the_chinese_word(self):
        session = self.enterContext(XSession(window_manager="openbox", session_bus=True))
        self.start_input_method(session)
        handler = register_url_handler(session, "recorder")
        bar = run_bar(session, extra_env={"QT_IM_MODULE": "fcitx"})
        window = bar.wait_for_window()
        window.drag(BACKGROUND, (BACKGROUND[0], BACKGROUND[1] - top_of(window)))
        # Openbox's move loop can drop the last steps of a fast drag, leaving
        # the bar a few rows down; pointed at anew, the bar docks all the same.
        move_pointer(session, 700, 400)
        window.move_pointer(BACKGROUND[0], 10)
        wait_for_top(window, 0)

        # Composing: the candidates show, and the bar stays with the pointer off it.
        window.click(*EDIT1)
        session.run(["xdotool", "type", "--delay", "60", "tianqi"])
        candidates = wait_until(lambda: find_windows(session, wm_class="fcitx"), what="fcitx5's candidate window")
        self.assertGreaterEqual(candidates[0].geometry().y, window.to_root(*EDIT1)[1])
        save_picture(session, "desktop-fcitx5-candidates.png", (LEFT - 50, 0, 500, 160))
        move_pointer(session, *AWAY)
        self.assertEqual(set(tops_during(window, QUIET_SPELL)), {0})

        # The space takes the first candidate; the pointer is off the bar, so it slides.
        press_keys(session, "space")
        wait_for_top(window, RESTING_TOP)

        # Back from the strip, the search is for 天气 in code page 936.
        move_pointer(session, *STRIP)
        wait_for_top(window, 0)
        window.click(*SEARCH_BUTTON)
        address = handler.wait_for_records(1)[0].args[0]
        self.assertTrue(address.endswith(b"word=%CC%EC%C6%F8"), address)


if __name__ == "__main__":
    unittest.main()
