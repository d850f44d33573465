"""A bar docked and resting at the top edge under real window managers."""

import contextlib
import time

import harness
from harness import logo_folder, run_app

from .common import desktop_session, log
from .figures import Row, Series
from .idle import Watched, begin_idle, end_idle, hide_at_top


DOCKED_WINDOW_MANAGERS = ("openbox", "kwin_x11", "mutter")


def bench_docked_at_rest(runs, seconds, programs):
    """Idle cost of a bar docked and resting at the top edge under openbox,
    KWin and mutter, beside the window manager's own, all sessions side by
    side: a bar that fought its window manager would show here in both."""
    log(f"docked bar at rest under {', '.join(DOCKED_WINDOW_MANAGERS)}: {runs} of each, {seconds:g} s")
    watched, problems = [], []
    with contextlib.ExitStack() as stack:
        for name in DOCKED_WINDOW_MANAGERS:
            if harness.missing_programs([name]):
                problems.append(f"{name}: not installed (scripts/install-deps.sh desktops)")
                continue
            for _ in range(runs):
                try:
                    session = stack.enter_context(desktop_session(window_manager=name))
                    app = run_app(session, programs.bar, cwd=logo_folder(session))
                    hide_at_top(session, app.wait_for_window())
                except (AssertionError, RuntimeError, LookupError) as error:
                    problems.append(f"docked under {name}: {str(error).splitlines()[0]}")
                    break
                manager = session.service(name)
                for kind, pid in (("bar", app.pid), ("wm", manager.pid)):
                    w = Watched(f"{name}/{kind}", pid, time.monotonic())
                    begin_idle(w)
                    watched.append(w)
        time.sleep(seconds)
        for w in watched:
            end_idle(w, seconds)
    rows = []
    for name in DOCKED_WINDOW_MANAGERS:
        bar, manager = Series(), Series()
        for w in watched:
            if w.kind in (f"{name}/bar", f"{name}/wm") and w.result:
                (bar if w.kind.endswith("/bar") else manager).add(w.result["cpu_ms_per_min"])
        if bar.values:
            rows.append(Row(f"idle CPU, docked bar at rest under {name}", "CPU ms/min", bar, f"{name} itself",
                            manager, digits=0, note="context"))
    return rows, problems
