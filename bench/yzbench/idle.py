"""Memory and idle cost: bars resting on screen, hidden at the top edge and
with the about window open, beside bare Qt programs with the same timers."""

import contextlib
import time
from dataclasses import dataclass

import harness
from harness import logo_folder, proc_status, run_app, status_kib, wait_until
from bar_layout import RESTING_TOP, LABEL, MINIMISE_BUTTON

from .common import (ABOUT_CAPTION, BARE_ALTERNATE, BARE_LABEL, BARE_TIMER, BARE_TIMER_DECODING,
                     BARE_TIMER_READING, BARE_TIMERS, BARE_TIMERS_READING, BARE_WIDGETS, BARE_FLOOR,
                     CpuReading, context_switches, cpu_reading, cpu_used,
                     desktop_session, log)
from .figures import Row, Series, Target


@dataclass
class Watched:
    kind: str
    pid: int
    started: float
    window_at: float = 0.0
    t0: float = 0.0
    cpu0: CpuReading = None
    cs0: int = 0
    result: dict = None


def begin_idle(watched):
    watched.t0 = time.monotonic()
    watched.cpu0 = cpu_reading(watched.pid)
    watched.cs0 = context_switches(watched.pid)


def end_idle(watched, seconds):
    elapsed = time.monotonic() - watched.t0
    status = proc_status(watched.pid)
    if status is None:
        watched.result = None
        return
    watched.result = {
        "cpu_ms_per_min": cpu_used(watched.cpu0, cpu_reading(watched.pid)) * 1000 * 60 / elapsed,
        "wakeups_per_s": (context_switches(watched.pid) - watched.cs0) / elapsed,
        "hwm_mib": status_kib(status, "VmHWM") / 1024,
        "rss_mib": status_kib(status, "VmRSS") / 1024,
        "elapsed": elapsed,
    }


def hide_at_top(session, bar_window):
    """Drags the bar to the top edge and lets the pointer leave it: it docks
    on the next enter and slides up on the leave. Returns the top it rests at."""
    bar_window.drag(LABEL, (LABEL[0], LABEL[1] - bar_window.geometry().y + 10))
    wait_until(lambda: bar_window.geometry().y < 50, timeout=20, what="the bar dragged near the top")
    away = (640, 600)
    harness.move_pointer(session, *away)
    time.sleep(0.2)
    harness.move_pointer(session, *bar_window.to_root(*LABEL))
    wait_until(lambda: bar_window.geometry().y == 0, timeout=20, what="the bar docked at top 0")
    harness.move_pointer(session, *away)
    return wait_until(lambda: (lambda y: y if y <= RESTING_TOP else None)(bar_window.geometry().y),
                      timeout=20, what="the bar hidden at the top edge")


def tray_icon_window(session, bar):
    """The bar's icon embedded in the tray host, or None."""
    for window in harness.find_windows(session, pid=bar.pid):
        with contextlib.suppress(LookupError):
            area = window.geometry()
            if area.width <= 64 and area.height <= 64 and window.toplevel() != window:
                return window
    return None


def put_into_tray(session, bar, bar_window):
    """Clicks the minimise button; returns the bar's icon in the tray."""
    bar_window.click(*MINIMISE_BUTTON)
    return wait_until(lambda: tray_icon_window(session, bar), timeout=20, what="the bar's tray icon")


def open_tray_menu(session, bar, icon):
    """A right press on the icon; returns the menu's geometry."""
    area = icon.geometry()
    harness.move_pointer(session, area.x + area.width // 2, area.y + area.height // 2)
    harness.mouse_down(session, 3)
    harness.mouse_up(session, 3)
    menu = wait_until(lambda: [w for w in harness.find_windows(session, pid=bar.pid)
                               if w.geometry().height > 40 and w.geometry().width < 300
                               and w.geometry().height < 200],
                      timeout=20, what="the tray menu")[0]
    return menu.geometry()


# The tray menu's three items are of equal height: N1, N2 ("关于岩舟"), N4 ("退出程序").
def tray_menu_item(rect, item):
    return rect.x + rect.width // 2, rect.y + rect.height * (2 * item + 1) // 6


def show_about(session, bar, bar_window):
    """Puts the bar into the tray and opens the about window from the tray
    menu's second item. Returns the about window."""
    rect = open_tray_menu(session, bar, put_into_tray(session, bar, bar_window))
    harness.click(session, *tray_menu_item(rect, 1))
    return bar.wait_for_window(name=ABOUT_CAPTION, timeout=20)


def bench_idle(programs, pairs, seconds):
    """Memory and idle cost of `pairs` bars and bare Qt programs resting on
    screen, and of `pairs` bars hidden at the top edge, in the tray and with
    the about window open, all running at the same time, one display each.
    Every scenario is set up first and all are measured over the same
    `seconds`, so that the load of setting up some does not fall on others."""
    log(f"memory and idle cost: {pairs} of each scenario side by side, {seconds:g} s each")
    watched = []
    problems = []
    with contextlib.ExitStack() as stack:
        def session_with(**kwargs):
            return stack.enter_context(desktop_session(**kwargs))

        # Resting on screen, the bar next to the bare program (and the bare
        # program with a label), started in turn.
        for _ in range(pairs):
            session = session_with()
            cwd = logo_folder(session)
            for kind, exe, args in (("bar", programs.bar, ()), ("bare", programs.bare, ()),
                                    ("label", programs.bare, ("--label",)),
                                    ("widgets", programs.bare, ("--widgets",)),
                                    ("floor", programs.bare, ("--widgets", "--title-font")),
                                    ("alternate", programs.bare, ("--alternate", "logo1.bmp", "logo2.bmp")),
                                    ("timer", programs.bare, ("--timers", "1000")),
                                    ("timers", programs.bare, ("--timers", "1000,50")),
                                    ("timer+read", programs.bare, ("--timers", "1000", "--read", "logo1.bmp")),
                                    ("timer+decode", programs.bare,
                                     ("--timers", "1000", "--decode", "logo1.bmp")),
                                    ("timers+read", programs.bare,
                                     ("--timers", "1000,50", "--read", "logo1.bmp"))):
                app = run_app(session, exe, cwd=cwd, args=args)
                w = Watched(kind, app.pid, time.monotonic())
                w.app, w.session = app, session
                watched.append(w)
        for w in watched:
            w.window = w.app.wait_for_window()

        for kind in ("hidden", "tray", "about"):
            for _ in range(pairs):
                try:
                    session = session_with(tray=(kind != "hidden"))
                    app = run_app(session, programs.bar, cwd=logo_folder(session))
                    window = app.wait_for_window()
                    if kind == "hidden":
                        hide_at_top(session, window)
                    elif kind == "tray":
                        put_into_tray(session, app, window)
                    else:
                        show_about(session, app, window)
                except (AssertionError, RuntimeError, LookupError, IndexError) as error:
                    problems.append(f"{kind}: {error}".splitlines()[0])
                    log(f"scenario {kind} not set up: {str(error).splitlines()[0]}")
                    break
                w = Watched(kind, app.pid, time.monotonic())
                w.app, w.session = app, session
                watched.append(w)

        log(f"all {len(watched)} set up, measuring them together for {seconds:g} s")
        for w in watched:
            begin_idle(w)
        time.sleep(seconds)
        for w in watched:
            end_idle(w, seconds)
        log("idle runs done, closing their sessions")

    series = {(kind, key): Series() for kind in ("bar", "bare", "label", "widgets", "floor", "alternate",
                                                 "timer", "timers", "timer+read", "timer+decode", "timers+read",
                                                 "hidden", "tray", "about")
              for key in ("cpu_ms_per_min", "wakeups_per_s", "hwm_mib", "rss_mib")}
    for w in watched:
        for key in ("cpu_ms_per_min", "wakeups_per_s", "hwm_mib", "rss_mib"):
            series[(w.kind, key)].add(w.result[key] if w.result else None)
    for kind in ("hidden", "tray", "about"):
        for key in ("cpu_ms_per_min", "wakeups_per_s"):
            if not series[(kind, key)].values and not series[(kind, key)].failed:
                series[(kind, key)].failed = pairs
    s = series
    rows = [
        Row("peak resident memory (VmHWM), resting", "MiB", s[("bar", "hwm_mib")], "bare Qt", s[("bare", "hwm_mib")]),
        Row(f"resident memory after {seconds:g} s, resting", "MiB", s[("bar", "rss_mib")], "bare Qt",
            s[("bare", "rss_mib")]),
        Row("peak resident memory (VmHWM), resting", "MiB", s[("bar", "hwm_mib")], BARE_LABEL,
            s[("label", "hwm_mib")], target=Target(ratio=1.09)),
        Row("peak resident memory (VmHWM), resting", "MiB", s[("bar", "hwm_mib")], BARE_WIDGETS,
            s[("widgets", "hwm_mib")], target=Target(ratio=1.03)),
        Row("peak resident memory (VmHWM), resting", "MiB", s[("bar", "hwm_mib")], BARE_FLOOR,
            s[("floor", "hwm_mib")], note="the floor: the widgets and the title's font",
            target=Target(ratio=1.03)),
        Row(f"resident memory after {seconds:g} s, resting", "MiB", s[("bar", "rss_mib")], BARE_LABEL,
            s[("label", "rss_mib")], note="context"),
        Row("idle CPU, resting on screen", "CPU ms/min", s[("bar", "cpu_ms_per_min")], "bare Qt",
            s[("bare", "cpu_ms_per_min")], digits=0),
        Row("idle wake-ups, resting on screen", "1/s", s[("bar", "wakeups_per_s")], "bare Qt",
            s[("bare", "wakeups_per_s")], digits=2),
        Row("idle CPU, resting on screen", "CPU ms/min", s[("bar", "cpu_ms_per_min")], BARE_TIMER,
            s[("timer", "cpu_ms_per_min")], digits=0, note="context: the cost of a 1 s wake-up"),
        Row("idle CPU, resting on screen", "CPU ms/min", s[("bar", "cpu_ms_per_min")], BARE_TIMER_READING,
            s[("timer+read", "cpu_ms_per_min")], digits=0,
            note="context: a logo read whole every second"),
        Row("idle CPU, resting on screen", "CPU ms/min", s[("bar", "cpu_ms_per_min")], BARE_TIMER_DECODING,
            s[("timer+decode", "cpu_ms_per_min")], digits=0,
            note="the floor of a logo read and checked as a bitmap every second", target=Target(ratio=1.15)),
        Row("idle CPU, hidden at the top edge", "CPU ms/min", s[("hidden", "cpu_ms_per_min")], "bare Qt",
            s[("bare", "cpu_ms_per_min")], digits=0),
        Row("idle wake-ups, hidden at the top edge", "1/s", s[("hidden", "wakeups_per_s")], "bare Qt",
            s[("bare", "wakeups_per_s")], digits=2, target=Target(value=1.5)),
        Row("idle CPU, hidden at the top edge", "CPU ms/min", s[("hidden", "cpu_ms_per_min")],
            "the bar resting on screen", s[("bar", "cpu_ms_per_min")], digits=0, target=Target(ratio=1.2)),
        Row("idle CPU, hidden at the top edge", "CPU ms/min", s[("hidden", "cpu_ms_per_min")], BARE_TIMERS,
            s[("timers", "cpu_ms_per_min")], digits=0, note="context: what ticking at rest cost before"),
        Row("idle CPU, hidden at the top edge", "CPU ms/min", s[("hidden", "cpu_ms_per_min")], BARE_TIMERS_READING,
            s[("timers+read", "cpu_ms_per_min")], digits=0,
            note="context: the floor of its wake-ups with the logo read whole"),
        Row("idle CPU, about window open", "CPU ms/min", s[("about", "cpu_ms_per_min")], "bare Qt",
            s[("bare", "cpu_ms_per_min")], digits=0),
        Row("idle wake-ups, bar in the tray", "1/s", s[("tray", "wakeups_per_s")], "bare Qt",
            s[("bare", "wakeups_per_s")], digits=2),
        Row("idle wake-ups, about window open", "1/s", s[("about", "wakeups_per_s")], "the bar in the tray",
            s[("tray", "wakeups_per_s")], digits=2, note="context"),
        Row("idle wake-ups, about window open", "1/s", s[("about", "wakeups_per_s")], BARE_ALTERNATE,
            s[("alternate", "wakeups_per_s")], digits=2,
            note="the floor of a shown picture changed every second", target=Target(ratio=1.1)),
    ]
    return rows, problems
