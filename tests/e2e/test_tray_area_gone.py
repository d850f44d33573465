"""The bar in trayer's notification area when trayer is killed: the bar
comes back on screen, minimises to the taskbar while there is no area, and
goes into the next trayer started. Needs YZ_BAR."""

import unittest

from harness import find_windows, kill_tray, wait_until
from bar_layout import MINIMISE_BUTTON
from test_tray import N1, TrayTestCase


class NotificationAreaGoneTest(TrayTestCase):
    def test_bar_comes_back_when_the_tray_is_killed_and_the_next_tray_is_used(self):
        session, bar, window = self.start()
        self.minimise(session, bar, window)
        kill_tray(session)
        # Back within a few seconds, and nothing of the icon left on screen.
        wait_until(window.is_mapped, timeout=5, what="the bar back after the notification area went")
        self.wait_restored(window)
        wait_until(lambda: find_windows(session, pid=bar.pid) == [window],
                   what="no window of the bar on screen but the bar")

        # With no notification area the minimise button goes to the taskbar:
        # N1 offers to minimise again.
        window.click_until(MINIMISE_BUTTON, window.is_iconic, "the bar minimised")
        session.run(["xdotool", "windowactivate", str(window.id)])
        self.wait_restored(window)

        # A notification area started later takes the next minimise, and its
        # menu's N1 brings the bar back.
        session.start_tray()
        icon = self.minimise(session, bar, window)
        self.choose(session, self.open_menu(session, bar, icon), N1)
        self.wait_restored(window)
        self.wait_for_no_icon(session, bar)
        self.assertEqual(bar.stderr, "")


if __name__ == "__main__":
    unittest.main()
