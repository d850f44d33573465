"""Click on the search button to the launcher started, against bare Qt
buttons, and the real xdg-open's own part as context."""

import os
import re
import subprocess
import time

from harness import logo_folder, run_app, type_text, wait_until
from bar_layout import EDIT1, SEARCH_BUTTON

from .common import BAIDU_ADDRESS, QUERY, desktop_session, log
from .figures import Row, Series, Target


def register_stamp_handler(session, programs, records):
    """Makes yz-bench-stamp the session's default http/https handler, so the
    real xdg-open runs it."""
    applications = session.data_home / "applications"
    applications.mkdir(parents=True, exist_ok=True)
    (applications / "yz-bench-stamp.desktop").write_text(
        "[Desktop Entry]\nType=Application\nName=Yanzhou bench stamp\n"
        f"Exec={programs.stamp} --record {records} %u\nNoDisplay=true\nTerminal=false\n"
        "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    (session.config_home / "mimeapps.list").write_text(
        "[Default Applications]\nx-scheme-handler/http=yz-bench-stamp.desktop\n"
        "x-scheme-handler/https=yz-bench-stamp.desktop\n")


def read_stamps(path):
    if not path.exists():
        return []
    stamps = []
    for line in path.read_text().splitlines():
        parts = line.split(" ")
        if len(parts) >= 2:
            stamps.append((int(parts[0]), parts[1], [bytes.fromhex(a) for a in parts[2:] if a]))
    return stamps


def timed_click(session, programs, x, y):
    result = subprocess.run([str(programs.xwatch), "click", str(x), str(y)], env=session.env,
                            capture_output=True, text=True, timeout=30)
    match = re.search(r"release_ns=(\d+)", result.stdout)
    if not match:
        raise RuntimeError(f"timed click failed: {result.stderr.strip()}")
    return int(match.group(1))


def bench_click(programs, runs):
    log(f"click to launcher: {runs} interleaved clicks on the bar and on two bare Qt buttons")
    ours, reference, spawned, handler = Series(), Series(), Series(), Series()
    with desktop_session() as session:
        launcher_dir = session.tmp / "launcher"
        launcher_dir.mkdir()
        (launcher_dir / "xdg-open").symlink_to(programs.stamp)
        stamps = session.tmp / "launcher-stamps.txt"
        env = {"PATH": f"{launcher_dir}:{os.environ.get('PATH', '/usr/bin:/bin')}",
               "YZ_BENCH_STAMP_FILE": str(stamps)}
        cwd = logo_folder(session)
        bar = run_app(session, programs.bar, cwd=cwd, extra_env=env)
        bar_window = bar.wait_for_window()
        bare = run_app(session, programs.bare, cwd=cwd, extra_env=env, args=["--launch", BAIDU_ADDRESS])
        bare_window = bare.wait_for_window()
        spawner = run_app(session, programs.bare, cwd=cwd, extra_env=env, args=["--spawn", BAIDU_ADDRESS])
        spawner_window = spawner.wait_for_window()
        for window in (bare_window, spawner_window):
            if window.geometry().contains(*bar_window.to_root(*SEARCH_BUTTON)):
                raise RuntimeError("a reference window covers the bar's search button")
        if spawner_window.geometry().contains(*bare_window.to_root(175, 25)):
            raise RuntimeError("the two reference windows overlap")
        bar_window.click(*EDIT1)
        type_text(session, QUERY)
        targets = (("bar", bar_window.to_root(*SEARCH_BUTTON), ours),
                   ("bare", bare_window.to_root(175, 25), reference),
                   ("posix_spawn", spawner_window.to_root(175, 25), spawned))
        for round_index in range(runs + 1):
            for name, (x, y), series in targets:
                before = len(read_stamps(stamps))
                released = timed_click(session, programs, x, y)
                try:
                    found = wait_until(lambda: (lambda s: s if len(s) > before else None)(read_stamps(stamps)),
                                       timeout=10, what=f"xdg-open started by the {name}")
                    stamp, _program, args = found[before]
                    if args != [BAIDU_ADDRESS.encode()]:
                        raise RuntimeError(f"{name} started xdg-open with {args!r}")
                    value = (stamp - released) / 1e6
                except (AssertionError, RuntimeError) as error:
                    log(f"click on the {name} not measured: {error}")
                    value = None
                if round_index > 0:  # the first round warms up
                    series.add(value)
                time.sleep(0.15)

        # The real xdg-open, from its start to the handler's, as context.
        records = session.tmp / "handler-stamps.txt"
        register_stamp_handler(session, programs, records)
        for i in range(min(runs, 10)):
            started = time.monotonic_ns()
            subprocess.run(["xdg-open", BAIDU_ADDRESS], env=session.env, capture_output=True, timeout=60)
            found = read_stamps(records)
            handler.add((found[i][0] - started) / 1e6 if len(found) > i else None)
    return [
        Row("click on the search button to launcher started", "ms", ours, "bare Qt button", reference, digits=2,
            note="context"),
        Row("click on the search button to launcher started", "ms", ours, "bare Qt button, posix_spawnp", spawned,
            digits=2, note="the floor of starting a launcher", target=Target(ratio=0.9)),
        Row("real xdg-open started to browser (handler) started", "ms", handler,
            note="context: the desktop's part, not ours", digits=1),
    ]
