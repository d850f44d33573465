"""The bar as a process among others on a real X server: standard error
handed to a pipe nobody reads, started with no standard streams at all,
launchers that keep running under a low descriptor limit, a session
with no session bus, and starts under conditions it cannot use as given.
Needs YZ_BAR (set by CTest when the build has yanzhou-search)."""

import os
import signal
import subprocess
import unittest

from harness import (
    WaitTimeout, XSession, find_windows, logo_folder, press_keys, require_bar, type_text, wait_until, run_app,
    run_bar, start_bar)
from bar_layout import EDIT1, SEARCH_BUTTON, CLOSE_BUTTON


class ProcessTest(unittest.TestCase):
    def setUp(self):
        self.bar_path = require_bar()

    def test_a_broken_standard_error_pipe_does_not_end_the_bar(self):
        session = self.enterContext(XSession())
        # No xdg-open on the PATH: a search fails and says so on stderr.
        empty_path = session.tmp / "no-programs"
        empty_path.mkdir()
        env = dict(session.env, PATH=str(empty_path))
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            bar = subprocess.Popen([self.bar_path], cwd=logo_folder(session), env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=write_end)
        finally:
            os.close(write_end)
        self.addCleanup(lambda: bar.poll() is None and bar.kill())
        window = wait_until(lambda: find_windows(session, pid=bar.pid), what="the bar's window")[0]

        window.click(*EDIT1)
        type_text(session, "x")
        window.click(*SEARCH_BUTTON)
        # Events are handled in turn: the empty-query message can only show
        # once the failed launch has been written about.
        press_keys(session, "BackSpace")
        window.click(*SEARCH_BUTTON)
        message = wait_until(lambda: bar.poll() is not None or [w for w in find_windows(session, pid=bar.pid)
                                                               if w != window],
                             what="the empty-query message")
        self.assertIsNone(bar.poll(), f"the bar ended with status {bar.returncode}")
        press_keys(session, "Return")
        wait_until(lambda: not message[0].is_mapped(), what="the message to close")
        window.click(*CLOSE_BUTTON)
        self.assertEqual(bar.wait(30), 0)

    def test_started_with_standard_streams_closed_they_are_dev_null_and_it_answers(self):
        session = self.enterContext(XSession())
        # As an autostart entry's `exec 0<&- 1>&- 2>&-` would start it. A
        # warning the bar writes must not go into its display connection.
        bar = subprocess.Popen(["/bin/sh", "-c", 'exec "$0" 0<&- 1>&- 2>&-', self.bar_path],
                               cwd=logo_folder(session), env=dict(session.env, QT_LOGGING_RULES="*.debug=true"),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: bar.poll() is None and bar.kill())
        window = wait_until(lambda: find_windows(session, pid=bar.pid), what="the bar's window")[0]
        window.click(*SEARCH_BUTTON)
        message = wait_until(lambda: bar.poll() is not None or [w for w in find_windows(session, pid=bar.pid)
                                                               if w != window],
                             what="the empty-query message")
        self.assertIsNone(bar.poll(), f"the bar ended with status {bar.returncode}")
        for stream in range(3):
            self.assertEqual(os.readlink(f"/proc/{bar.pid}/fd/{stream}"), "/dev/null")
        press_keys(session, "Return")
        wait_until(lambda: not message[0].is_mapped(), what="the message to close")
        window.click(*CLOSE_BUTTON)
        self.assertEqual(bar.wait(30), 0)

    def test_many_launchers_a_browser_keeps_running_neither_freeze_it_nor_leave_zombies(self):
        session = self.enterContext(XSession())
        programs = session.tmp / "programs"
        programs.mkdir()
        started = session.tmp / "started"
        started.mkdir()
        # As xdg-open stays while the browser it started runs.
        launcher = programs / "xdg-open"
        launcher.write_text(f'#!/bin/sh\n: > "{started}/$$"\nexec sleep 600\n')
        launcher.chmod(0o755)
        limit = 64
        bar = run_app(session, "prlimit", cwd=logo_folder(session),
                      extra_env={"PATH": f"{programs}:{os.environ['PATH']}"},
                      args=[f"--nofile={limit}:{limit}", "--", self.bar_path])
        window = bar.wait_for_window()
        window.click(*EDIT1)
        type_text(session, "x")
        searches = limit + 16
        for _ in range(searches):
            window.click(*SEARCH_BUTTON)
        wait_until(lambda: len(list(started.iterdir())) == searches, timeout=60,
                   what=f"{searches} launchers running")
        self.assertLess(len(os.listdir(f"/proc/{bar.pid}/fd")), limit)

        # It answers: the empty-query message comes up and goes.
        window.click(*EDIT1)
        press_keys(session, "BackSpace")
        window.click(*SEARCH_BUTTON)
        message = wait_until(lambda: [w for w in bar.windows() if w != window], what="the empty-query message")
        press_keys(session, "Return")
        wait_until(lambda: not message[0].is_mapped(), what="the message to close")

        launchers = _children(bar.pid)
        self.assertEqual(len(launchers), searches)
        for pid in launchers:
            os.kill(pid, signal.SIGTERM)
        # Zombies are children too: none is left once they have ended.
        wait_until(lambda: not _children(bar.pid), timeout=30, what="every launcher reaped")
        self.assertTrue(bar.running())

    def test_without_a_session_bus_nothing_outlives_the_bar(self):
        session, bar, window = start_bar(self)
        self.assertNotIn("DBUS_SESSION_BUS_ADDRESS", session.env)
        # A message box on the way, then the close button.
        window.click(*SEARCH_BUTTON)
        message = wait_until(lambda: [w for w in bar.windows() if w != window], what="the empty-query message")
        press_keys(session, "Return")
        wait_until(lambda: not message[0].is_mapped(), what="the message to close")
        window.click(*CLOSE_BUTTON)
        self.assertEqual(bar.wait(), 0)

        # Whatever the session started besides the X server has ended with it.
        def left_behind():
            return [_command_line(pid) for pid in session.processes() if pid != session.xvfb.pid]
        try:
            wait_until(lambda: not left_behind(), timeout=10, what="the bar's processes to end")
        except WaitTimeout:
            self.fail(f"still running after the bar ended: {left_behind()}")

    def test_starts_under_hostile_conditions_run_the_bar_or_say_why_in_one_line(self):
        """Each row: what the start is given, and either the bar on screen
        (with a note when a choice of the user's was set aside) or one line
        on stderr and status 1."""
        cases = [
            ("Wayland asked for, an X display there", {"QT_QPA_PLATFORM": "wayland"}, None,
             r"QT_QPA_PLATFORM=wayland is not used: the bar is an X11 program"),
            ("a relative runtime folder", {"XDG_RUNTIME_DIR": "runtime-here"}, None, None),
            ("a runtime folder that is missing", {"XDG_RUNTIME_DIR": "/nonexistent/runtime"},
             None, None),
            ("8 open files at most", {}, "8:8", r"cannot start: only 8 files may be open"),
            ("12 open files at most", {}, "12:12", r"cannot start: only 12 files may be open"),
            ("8 open files, more allowed on asking", {}, "8:4096", None),
        ]
        for what, env, open_files, said in cases:
            with self.subTest(what):
                session = self.enterContext(XSession(window_manager=None))
                working = logo_folder(session)
                before = sorted(os.listdir(working))
                if open_files is None:
                    bar = run_bar(session, cwd=working, extra_env=env)
                    bar.wait_for_window()
                    if said:
                        bar.wait_for_output(said)
                    self.assertEqual(sorted(os.listdir(working)), before)
                    self.assertFalse(os.path.exists("/nonexistent"))
                    # The one-bar guard works: a second start brings this one back.
                    again = run_bar(session, cwd=working, extra_env=env)
                    self.assertEqual(again.wait(), 0, again.stderr)
                    self.assertTrue(bar.running())
                else:
                    bar = run_app(session, "prlimit", cwd=working, extra_env=env,
                                  args=[f"--nofile={open_files}", "--", self.bar_path])
                    if said:
                        self.assertEqual(bar.wait(), 1, bar.stderr)
                        self.assertRegex(bar.stderr, "^yanzhou-search: " + said + r"[^\n]*\n$")
                    else:
                        bar.wait_for_window()
                        self.assertTrue(bar.running())
                session.close()


def _children(parent):
    """The processes whose parent is `parent`, zombies included."""
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as file:
                fields = file.read().rsplit(b")", 1)[1].split()
        except (OSError, IndexError):
            continue
        if int(fields[1]) == parent:
            children.append(int(entry))
    return children


def _command_line(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as file:
            return file.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return str(pid)


if __name__ == "__main__":
    unittest.main()
