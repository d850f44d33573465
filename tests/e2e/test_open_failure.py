"""A search that cannot be opened: xdg-open missing, not a program, or
ending with its own failure status. Each failure is told in a message box
under the application's title, says why on stderr, and leaves the bar
usable. xdg-open is whatever sits in a private folder that is the bar's
whole PATH. Needs YZ_BAR."""

import re
import subprocess
import unittest

from harness import (
    XSession, find_windows, logo_folder, press_keys, require_bar, screenshot, screenshot_dir, type_text,
    wait_until)
from bar_layout import EDIT1, SEARCH_BUTTON, CLOSE_BUTTON
from bar_texts import BAR_TITLE, LAUNCHER_FAILED, LAUNCHER_MISSING, LAUNCHER_NOT_STARTED

ADDRESS = "https://www.baidu.com/baidu?word=x"

FOLDER = object()
# (case, what sits at xdg-open, its mode, the line on stderr)
CASES = [
    ("missing", None, None, LAUNCHER_MISSING.format(ADDRESS)),
    ("not executable", "#!/bin/sh\nexit 0\n", 0o644, LAUNCHER_NOT_STARTED.format("Permission denied")),
    ("a folder", FOLDER, None, LAUNCHER_NOT_STARTED.format("Permission denied")),
    ("no #!", "echo not a script\n", 0o755, LAUNCHER_NOT_STARTED.format("Exec format error")),
    ("no method available", "#!/bin/sh\nexit 3\n", 0o755, LAUNCHER_FAILED.format(ADDRESS, 3)),
    ("the browser failed", "#!/bin/sh\nexit 4\n", 0o755, LAUNCHER_FAILED.format(ADDRESS, 4)),
]


class OpenFailureTest(unittest.TestCase):
    def setUp(self):
        self.bar_path = require_bar()

    def test_each_launcher_failure_gives_its_box_and_the_bar_stays_usable(self):
        session = self.enterContext(XSession())
        programs = session.tmp / "programs"
        programs.mkdir()
        launcher = programs / "xdg-open"
        # Started directly: the harness's own helpers are looked up on PATH.
        log_path = session.tmp / "bar.stderr"
        with open(log_path, "wb") as log:
            bar = subprocess.Popen([self.bar_path], cwd=logo_folder(session), env=dict(session.env, PATH=str(programs)),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log)
        self.addCleanup(lambda: bar.poll() is None and bar.kill())

        def stderr():
            return log_path.read_text(errors="replace")

        def boxes():
            return [w for w in find_windows(session, pid=bar.pid) if w != window]
        window = wait_until(lambda: find_windows(session, pid=bar.pid), what="the bar's window")[0]
        window.click(*EDIT1)
        type_text(session, "x")

        for case, content, mode, line in CASES:
            with self.subTest(case=case):
                if launcher.is_dir():
                    launcher.rmdir()
                launcher.unlink(missing_ok=True)
                if content is FOLDER:
                    launcher.mkdir()
                elif content is not None:
                    launcher.write_text(content)
                    launcher.chmod(mode)
                lines_before = stderr().count(line)

                window.click(*SEARCH_BUTTON)
                box = wait_until(boxes, what=f"the failure box ({case})")[0]
                self.assertEqual(box.title(), BAR_TITLE)
                wait_until(lambda: stderr().count(line) > lines_before, what=f"{line!r} on stderr")
                if screenshot_dir():
                    name = re.sub(r"\W+", "-", case)
                    screenshot(session, screenshot_dir() / f"open-failure-{name}.png")
                press_keys(session, "Return")
                wait_until(lambda: not box.is_mapped(), what="the box to close")

        # Still usable: the empty-query message, then the close button.
        window.click(*EDIT1)
        press_keys(session, "BackSpace")
        window.click(*SEARCH_BUTTON)
        message = wait_until(boxes, what="the empty-query message")
        press_keys(session, "Return")
        wait_until(lambda: not message[0].is_mapped(), what="the message to close")
        window.click(*CLOSE_BUTTON)
        self.assertEqual(bar.wait(30), 0)
        self.assertEqual(len(re.findall(r"^yanzhou-search: yz\.shell: ", stderr(), re.M)), len(CASES), stderr())


if __name__ == "__main__":
    unittest.main()
