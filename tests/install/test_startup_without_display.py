#!/usr/bin/python3
"""Started where no desktop can be reached, the bar says so in one line on
standard error and exits with status 1, without aborting or dumping core.

Usage: test_startup_without_display.py <yanzhou-search>"""

import os
import subprocess
import sys
import tempfile

NEEDS_DESKTOP = "yanzhou-search: a graphical desktop is needed: "


def unused_display():
    for number in range(99, 1000):
        if not any(os.path.exists(path) for path in
                   (f"/tmp/.X11-unix/X{number}", f"/tmp/.X{number}-lock")):
            return f":{number}"
    raise SystemExit("no free X display number between :99 and :999")


def main():
    program = os.path.abspath(sys.argv[1])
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
    failures = []
    for name, extra in cases:
        with tempfile.TemporaryDirectory(prefix="yz-nodisplay-") as folder:
            env = dict(base, HOME=folder, XAUTHORITY=os.path.join(folder, "no-xauthority"),
                       **extra)
            try:
                run = subprocess.run([program], env=env, cwd=folder, capture_output=True,
                                     text=True, timeout=60)
            except subprocess.TimeoutExpired:
                failures.append(f"{name}: still running after 60 s")
                continue
            lines = run.stderr.splitlines()
            problems = []
            if run.returncode != 1:
                problems.append(f"exit status {run.returncode}, expected 1")
            if len(lines) != 1 or not lines[0].startswith(NEEDS_DESKTOP) \
                    or len(lines[0]) == len(NEEDS_DESKTOP):
                problems.append("standard error is not one line saying a desktop is needed")
            if any(word in run.stderr for word in ("Aborted", "core dumped", "Segmentation")):
                problems.append("it crashed")
            if run.stdout:
                problems.append("it wrote to standard output")
            if os.listdir(folder):
                problems.append(f"it left files behind: {os.listdir(folder)}")
            print(f"{name}: status {run.returncode}, stderr {run.stderr!r}")
            failures += [f"{name}: {problem}" for problem in problems]
    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
