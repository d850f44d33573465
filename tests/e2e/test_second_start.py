"""A second start of the program while it runs: the running bar comes back
from wherever it is and the second start leaves with status 0; a socket
left by a crashed bar does not block the next start; each display has its
own bar. Needs YZ_BAR."""

import os
import signal
import unittest

from harness import XSession, find_windows, kill_tray, wait_until
from test_tray import BAR_TITLE, MINIMISE_BUTTON, TrayTestCase


class SecondStartTest(TrayTestCase):
    def test_second_start_brings_the_running_bar_back_and_leaves_with_status_0(self):
        session, bar, window = self.start()
        # From the tray, from the taskbar (the bar minimised there while no
        # tray was up) and while on screen.
        self.minimise(session, bar, window)
        self.assertEqual(self.start_bar(session).wait(), 0)
        self.wait_restored(window)
        self.wait_for_no_icon(session, bar)

        kill_tray(session)
        window.click(*MINIMISE_BUTTON)
        wait_until(lambda: "Iconic" in (window.property("WM_STATE") or ""), what="the bar minimised")
        self.assertEqual(self.start_bar(session).wait(), 0)
        self.wait_restored(window)

        self.assertEqual(self.start_bar(session).wait(), 0)
        self.assertTrue(window.is_mapped())
        self.assertEqual(find_windows(session, name=BAR_TITLE), [window])
        self.assertTrue(bar.running())

    def test_a_bar_that_crashed_does_not_block_the_next_start(self):
        session, bar, window = self.start()
        os.kill(bar.pid, signal.SIGKILL)
        bar.wait()
        wait_until(lambda: not window.is_mapped(), what="the crashed bar's window to go")
        again = self.start_bar(session)
        again.wait_for_window(name=BAR_TITLE)
        self.assertTrue(again.running())

    def test_each_display_has_its_own_bar(self):
        session, bar, window = self.start()
        # Another display of the same user: the same runtime folder.
        other = self.enterContext(XSession(window_manager=None))
        second = self.start_bar(other, extra_env={"XDG_RUNTIME_DIR": str(session.runtime_dir)})
        second.wait_for_window(name=BAR_TITLE)
        self.assertTrue(second.running())
        self.assertTrue(bar.running())
        self.assertEqual(find_windows(session, name=BAR_TITLE), [window])


if __name__ == "__main__":
    unittest.main()
