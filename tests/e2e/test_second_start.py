"""A second start of the program while it runs: the running bar comes back
from wherever it is and the second start leaves with status 0; a socket
left by a crashed bar does not block the next start; each display has its
own bar; and the guard's hard cases: a runtime folder that will not do, the
display spelt another way, something in the socket's place, a fallback
folder someone else made. Needs YZ_BAR."""

import os
import signal
import socket
import unittest

from harness import XSession, find_windows, kill_tray, wait_until, run_bar
from bar_layout import MINIMISE_BUTTON
from bar_texts import BAR_TITLE, NOT_ONE_BAR
from test_tray import TrayTestCase


class SecondStartTest(TrayTestCase):
    def test_second_start_brings_the_running_bar_back_and_leaves_with_status_0(self):
        session, bar, window = self.start()
        # From the tray, from the taskbar (the bar minimised there while no
        # tray was up) and while on screen.
        self.minimise(session, bar, window)
        self.assertEqual(self.run_bar_without_bus(session).wait(), 0)
        self.wait_restored(window)
        self.wait_for_no_icon(session, bar)

        kill_tray(session)
        window.click_until(MINIMISE_BUTTON, window.is_iconic, "the bar minimised")
        self.assertEqual(self.run_bar_without_bus(session).wait(), 0)
        self.wait_restored(window)

        self.assertEqual(self.run_bar_without_bus(session).wait(), 0)
        self.assertTrue(window.is_mapped())
        self.assertEqual(find_windows(session, name=BAR_TITLE), [window])
        self.assertTrue(bar.running())

    def test_a_bar_that_crashed_does_not_block_the_next_start(self):
        session, bar, window = self.start()
        os.kill(bar.pid, signal.SIGKILL)
        bar.wait()
        wait_until(lambda: not window.is_mapped(), what="the crashed bar's window to go")
        again = self.run_bar_without_bus(session)
        again.wait_for_window(name=BAR_TITLE)
        self.assertTrue(again.running())

    def test_each_display_has_its_own_bar(self):
        session, bar, window = self.start()
        # Another display of the same user: the same runtime folder.
        other = self.enterContext(XSession(window_manager=None))
        second = self.run_bar_without_bus(other, extra_env={"XDG_RUNTIME_DIR": str(session.runtime_dir)})
        second.wait_for_window(name=BAR_TITLE)
        self.assertTrue(second.running())
        self.assertTrue(bar.running())
        self.assertEqual(find_windows(session, name=BAR_TITLE), [window])


ANOTHER_USER = 65534  # nobody


class GuardTest(TrayTestCase):
    """Three starts under one condition each: where the guard can work,
    one bar and two starts that leave with status 0; where it cannot, the
    bar still starts and says why on stderr."""

    def session_with_folders(self):
        session = self.enterContext(XSession(window_manager=None))
        temporary = session.tmp / "tmp"
        temporary.mkdir(mode=0o700)
        return session, {"TMPDIR": str(temporary)}

    def three_starts_make_one_bar(self, session, envs):
        first = run_bar(session, extra_env=envs[0])
        window = first.wait_for_window(name=BAR_TITLE)
        for env in envs[1:]:
            later = run_bar(session, extra_env=env)
            self.assertEqual(later.wait(), 0, later.stderr)
        self.assertTrue(first.running())
        self.assertEqual(find_windows(session, name=BAR_TITLE), [window])
        self.assertNotIn(NOT_ONE_BAR, first.stderr)

    def test_one_bar_where_the_runtime_folder_will_not_do(self):
        for case in ("path too long for a socket", "not writable", "unset"):
            with self.subTest(case=case):
                session, env = self.session_with_folders()
                if case == "path too long for a socket":
                    runtime = session.tmp / ("r" * 110)
                    runtime.mkdir(mode=0o700)
                    env["XDG_RUNTIME_DIR"] = str(runtime)
                elif case == "not writable":
                    session.runtime_dir.chmod(0o500)
                else:
                    env["XDG_RUNTIME_DIR"] = None
                self.three_starts_make_one_bar(session, [env] * 3)
                fallback = session.tmp / "tmp" / f"yanzhou-search-{os.getuid()}"
                self.assertEqual(os.stat(fallback).st_mode & 0o7777, 0o700)
                session.runtime_dir.chmod(0o700)
                session.close()

    def test_one_bar_for_one_display_however_it_is_spelt(self):
        session, env = self.session_with_folders()
        number = session.display.lstrip(":")
        spellings = [f":{number}", f":0{number}", f"unix/:{number}"]
        self.three_starts_make_one_bar(session, [dict(env, DISPLAY=spelt) for spelt in spellings])

    def test_a_folder_at_the_socket_path_sends_the_socket_to_the_fallback(self):
        session, env = self.session_with_folders()
        name = f"yanzhou-search-_{session.display.lstrip(':')}"
        in_the_way = session.runtime_dir / name
        in_the_way.mkdir()
        self.three_starts_make_one_bar(session, [env] * 3)
        self.assertTrue(in_the_way.is_dir())
        fallback = session.tmp / "tmp" / f"yanzhou-search-{os.getuid()}"
        self.assertTrue((fallback / name).is_socket())

    def test_folders_at_both_socket_paths_are_left_and_the_bar_starts(self):
        session, env = self.session_with_folders()
        name = f"yanzhou-search-_{session.display.lstrip(':')}"
        fallback = session.tmp / "tmp" / f"yanzhou-search-{os.getuid()}"
        fallback.mkdir(mode=0o700)
        for folder in (session.runtime_dir, fallback):
            (folder / name).mkdir()
        bar = run_bar(session, extra_env=env)
        bar.wait_for_window(name=BAR_TITLE)
        bar.wait_for_output(NOT_ONE_BAR + ".* are in the way")
        self.assertTrue((session.runtime_dir / name).is_dir())
        self.assertTrue((fallback / name).is_dir())

    def test_a_fallback_folder_someone_else_made_is_not_used(self):
        session, env = self.session_with_folders()
        env["XDG_RUNTIME_DIR"] = None
        squatted = session.tmp / "tmp" / f"yanzhou-search-{os.getuid()}"
        squatted.mkdir()
        squatted.chmod(0o777)
        if os.getuid() == 0:
            os.chown(squatted, ANOTHER_USER, ANOTHER_USER)
        # The squatter answers where the bar's socket would be.
        squatter = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(squatter.close)
        squatter.bind(str(squatted / f"yanzhou-search-_{session.display.lstrip(':')}"))
        squatter.listen(8)
        squatter.setblocking(False)

        bar = run_bar(session, extra_env=env)
        bar.wait_for_window(name=BAR_TITLE)
        bar.wait_for_output(NOT_ONE_BAR + str(squatted))
        with self.assertRaises(BlockingIOError):
            squatter.accept()

    def test_a_slow_first_start_leaves_the_bar_that_started_meanwhile_alone(self):
        session, env = self.session_with_folders()
        socket_path = session.runtime_dir / f"yanzhou-search-_{session.display.lstrip(':')}"
        lock = socket_path.with_name(socket_path.name + ".lock")
        # The first start stopped between taking the start lock and
        # listening, as a start slowed down by a loaded machine would be.
        for _ in range(20):
            first = run_bar(session, extra_env=env)
            wait_until(lambda: lock.exists() or first.returncode is not None, interval=0.001,
                       what="the first start to take the lock")
            os.kill(first.pid, signal.SIGSTOP)
            if not socket_path.exists():
                break
            os.kill(first.pid, signal.SIGKILL)
            first.wait()
            socket_path.unlink()
            lock.unlink(missing_ok=True)
        else:
            self.skipTest("the first start always listened before it could be stopped")
        self.addCleanup(lambda: first.running() and os.kill(first.pid, signal.SIGCONT))

        # The second start waits its while for the lock, then starts.
        second = run_bar(session, extra_env=env)
        window = second.wait_for_window(name=BAR_TITLE, timeout=30)
        wait_until(socket_path.exists, what="the second bar to listen")

        # The first comes to listen: it asks the bar that is there to come
        # back and leaves, and that bar keeps its socket.
        os.kill(first.pid, signal.SIGCONT)
        self.assertEqual(first.wait(), 0, first.stderr)
        self.assertTrue(second.running())
        self.assertEqual(find_windows(session, name=BAR_TITLE), [window])
        third = run_bar(session, extra_env=env)
        self.assertEqual(third.wait(), 0, third.stderr)
        self.assertEqual(find_windows(session, name=BAR_TITLE), [window])


if __name__ == "__main__":
    unittest.main()
