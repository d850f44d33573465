"""Started where no desktop can be reached, the bar says so in one line on
standard error and exits with status 1, without aborting or dumping core.
Needs YZ_BAR (set by CTest when the build has yanzhou-search)."""

import os
import subprocess
import tempfile
import unittest

from harness import require_bar
from bar_texts import NEEDS_DESKTOP


def unused_display():
    for number in range(99, 1000):
        if not any(os.path.exists(path) for path in
                   (f"/tmp/.X11-unix/X{number}", f"/tmp/.X{number}-lock")):
            return f":{number}"
    raise RuntimeError("no free X display number between :99 and :999")


class StartupWithoutDisplayTest(unittest.TestCase):
    def test_each_missing_desktop_is_one_line_and_status_1(self):
        program = os.path.abspath(require_bar())
        base = {key: value for key, value in os.environ.items()
                if key.startswith(("ASAN_", "UBSAN_", "LSAN_"))}
        base.update(PATH="/usr/bin:/bin", LANG="C.UTF-8")
        missing_display = unused_display()
        cases = [
            ("no display at all", {}),
            ("no display, X11 session type claimed", {"XDG_SESSION_TYPE": "x11"}),
            (f"DISPLAY={missing_display} with no server there", {"DISPLAY": missing_display}),
            ("QT_QPA_PLATFORM=xcb without DISPLAY", {"QT_QPA_PLATFORM": "xcb"}),
            ("Wayland session without a compositor or DISPLAY", {"XDG_SESSION_TYPE": "wayland"}),
        ]
        for name, extra in cases:
            with self.subTest(name), tempfile.TemporaryDirectory(prefix="yz-nodisplay-") as folder:
                env = dict(base, HOME=folder, XAUTHORITY=os.path.join(folder, "no-xauthority"), **extra)
                try:
                    run = subprocess.run([program], env=env, cwd=folder, capture_output=True,
                                         text=True, timeout=60)
                except subprocess.TimeoutExpired:
                    self.fail("still running after 60 s")
                print(f"{name}: status {run.returncode}, stderr {run.stderr!r}")
                lines = run.stderr.splitlines()
                self.assertEqual(run.returncode, 1, "exit status")
                self.assertTrue(len(lines) == 1 and lines[0].startswith(NEEDS_DESKTOP)
                                and len(lines[0]) > len(NEEDS_DESKTOP),
                                f"standard error is not one line saying a desktop is needed: {run.stderr!r}")
                for word in ("Aborted", "core dumped", "Segmentation"):
                    self.assertNotIn(word, run.stderr, "it crashed")
                self.assertEqual(run.stdout, "", "it wrote to standard output")
                self.assertEqual(os.listdir(folder), [], "it left files behind")


if __name__ == "__main__":
    unittest.main()
