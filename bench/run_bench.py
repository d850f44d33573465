#!/usr/bin/python3
"""The bar's benchmarks, side by side with their references, as one Markdown table.

    PYTHONPATH=tests/e2e /usr/bin/python3 bench/run_bench.py [--build build-release] [--out build/bench] [--runs N]
                                        [--idle-runs N] [--idle-seconds S] [--only SECTION ...]

Sections (all by default): startup, idle (memory and idle cost), docked
(a bar at rest at the top edge under openbox, KWin and mutter), click,
address, growth. Each figure is the median of its runs with min and max;
ours and the reference run interleaved (ours, reference, ours, ...), and the
ratio is ours' median over the reference's median. Nothing here fails on a
figure: a measurement that cannot be taken is reported as such and the rest
goes on.

Every X program runs on a private Xvfb display from the end-to-end harness
(the package tests/e2e/harness), with its own session D-Bus daemon, as on a desktop.
"""

import argparse
import contextlib
import datetime
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

import harness
from harness import (
    XSession, cpu_seconds, logo_folder, proc_status, run_app, status_kib, type_text, wait_until)
from bar_layout import RESTING_TOP, LABEL, EDIT1, SEARCH_BUTTON, MINIMISE_BUTTON
from bar_texts import ABOUT_TITLE as ABOUT_CAPTION, ENGINE_NAMES as MENU

ROOT = Path(__file__).resolve().parent.parent

QUERY = "天气"
BAIDU_ADDRESS = "https://www.baidu.com/baidu?word=%CC%EC%C6%F8"


def log(message):
    print(f"[bench {time.strftime('%H:%M:%S')}] {message}", file=sys.stderr, flush=True)


# ------------------------------------------------------------------ figures

@dataclass
class Series:
    """The runs of one measured quantity of one program."""
    values: list = field(default_factory=list)
    failed: int = 0

    def add(self, value):
        if value is None:
            self.failed += 1
        else:
            self.values.append(value)

    @property
    def median(self):
        return statistics.median(self.values) if self.values else None


@dataclass
class Target:
    """What a figure should reach: a ratio to its reference at most `ratio`,
    or a median of ours at most `value` (in the row's unit)."""
    ratio: float = None
    value: float = None
    below: bool = False  # strictly below the limit

    def describe(self, unit):
        sign = "<" if self.below else "≤"
        if self.ratio is not None:
            return f"{sign} {self.ratio:g}×"
        return f"{sign} {self.value:g} {unit}"


@dataclass
class Row:
    figure: str
    unit: str
    ours: Series
    reference_name: str = ""
    reference: Series = None
    digits: int = 1
    note: str = ""
    target: Target = None

    def target_text(self):
        if self.target is None:
            return "—"
        measured = self.ratio() if self.target.ratio is not None else self.ours.median
        limit = self.target.ratio if self.target.ratio is not None else self.target.value
        if measured is None:
            verdict = "not measured"
        elif measured < limit or (measured == limit and not self.target.below):
            verdict = "met"
        else:
            verdict = "not met"
        return f"{self.target.describe(self.unit)}: {verdict}"

    def ratio(self):
        if self.reference is None or self.ours.median is None or self.reference.median is None:
            return None
        if self.reference.median == 0:
            return None
        return self.ours.median / self.reference.median


def fmt(series, digits):
    if series is None:
        return "—"
    if not series.values:
        return "not measured" + (f" ({series.failed} failed)" if series.failed else "")
    low, high = min(series.values), max(series.values)
    text = f"{series.median:.{digits}f} ({low:.{digits}f}–{high:.{digits}f})"
    if series.failed:
        text += f", {series.failed} failed"
    return text


def runs_text(row):
    ours = len(row.ours.values) + row.ours.failed
    if row.reference is None:
        return str(ours)
    return f"{ours} + {len(row.reference.values) + row.reference.failed}"


def table(rows):
    lines = ["| figure | unit | ours: median (min–max) | reference | reference: median (min–max) | ratio | target "
             "| runs |",
             "|---|---|---|---|---|---|---|---|"]
    for row in rows:
        ratio = row.ratio()
        if ratio is not None:
            ratio_text = f"{ratio:.2f}×"
        elif row.reference is not None and row.reference.median == 0:
            ratio_text = "— (reference 0)"
        else:
            ratio_text = "—"
        figure = row.figure + (f" ({row.note})" if row.note else "")
        lines.append(f"| {figure} | {row.unit} | {fmt(row.ours, row.digits)} | {row.reference_name or '—'} | "
                     f"{fmt(row.reference, row.digits)} | {ratio_text} | {row.target_text()} | {runs_text(row)} |")
    return "\n".join(lines)


# ------------------------------------------------------------------ helpers

class Programs:
    def __init__(self, build):
        self.build = build
        self.bar = build / "yanzhou-search"
        self.bare = build / "bench" / "yz-bench-bare-qt"
        self.xwatch = build / "bench" / "yz-bench-xwatch"
        self.stamp = build / "bench" / "yz-bench-stamp"
        self.address = build / "bench" / "yz-bench-address"
        self.growth = build / "bench" / "yz-bench-growth"

    def check(self):
        missing = [p for p in (self.bar, self.bare, self.xwatch, self.stamp, self.address, self.growth)
                   if not os.access(p, os.X_OK)]
        if missing:
            raise SystemExit("run_bench: not built: " + ", ".join(map(str, missing))
                             + " (cmake --build --preset release --target yz-bench-programs)")


@contextlib.contextmanager
def desktop_session(**kwargs):
    with XSession(session_bus=True, **kwargs) as session:
        yield session


@dataclass(frozen=True)
class CpuReading:
    """CPU time a process has used: to the nanosecond from the scheduler,
    summed over its live threads (/proc/PID/task/*/schedstat, 0 where the
    kernel keeps none), and in clock ticks (utime + stime, 10 ms steps,
    threads that ended included)."""
    precise: float
    ticks: float
    threads: frozenset


def cpu_reading(pid):
    precise, threads = 0, set()
    for task in Path(f"/proc/{pid}/task").iterdir():
        with contextlib.suppress(OSError, ValueError, IndexError):
            precise += int((task / "schedstat").read_text().split()[0])
            threads.add(task.name)
    return CpuReading(precise / 1e9, cpu_seconds(pid), frozenset(threads))


def cpu_used(before, after):
    """CPU seconds between two readings: the precise figure while no thread
    ended between them (an ended thread's time leaves the sum), else the
    ticks."""
    if before.precise and after.precise and before.threads <= after.threads:
        return after.precise - before.precise
    return after.ticks - before.ticks


def context_switches(pid):
    """Voluntary and involuntary context switches summed over the threads."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        with contextlib.suppress(OSError):
            for line in (task / "status").read_text().splitlines():
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split(":")[1])
    return total


def version_line(argv):
    with contextlib.suppress(OSError, subprocess.SubprocessError):
        result = subprocess.run(argv, capture_output=True, text=True, timeout=20)
        text = (result.stdout + result.stderr).strip()
        if text:
            return text.splitlines()[0].strip()
    return "unknown"


def package_version(name):
    return version_line(["dpkg-query", "-W", "-f=${Version}", name])


def machine_description(build):
    cpu = "unknown"
    with contextlib.suppress(OSError):
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    memory = "unknown"
    with contextlib.suppress(OSError):
        for line in Path("/proc/meminfo").read_text().splitlines():
            if line.startswith("MemTotal"):
                memory = f"{int(line.split()[1]) / 1024 / 1024:.1f} GiB"
    compiler = "unknown"
    with contextlib.suppress(OSError):
        cache = (build / "CMakeCache.txt").read_text()
        match = re.search(r"^CMAKE_CXX_COMPILER:\w+=(.*)$", cache, re.M)
        if match:
            compiler = version_line([match.group(1), "--version"])
    load = " ".join(Path("/proc/loadavg").read_text().split()[:3]) if Path("/proc/loadavg").exists() else "?"
    lines = [
        f"- Date: {datetime.datetime.now().astimezone().strftime('%Y-%m-%d %H:%M %Z')}",
        f"- CPU: {cpu}, {os.cpu_count()} logical cores; memory {memory}",
        f"- Kernel: {platform.system()} {platform.release()}; load average at start {load}",
        f"- Qt {package_version('qt6-base-dev')} (Debian qt6-base-dev); compiler {compiler}; "
        f"Release build (CMake preset `release`)",
        f"- References: {version_line(['dmenu', '-v'])}, rofi {package_version('rofi')}, "
        f"Xvfb {package_version('xvfb')}, xdg-utils {package_version('xdg-utils')}, "
        f"Google Benchmark {package_version('libbenchmark-dev')}",
    ]
    return "\n".join(lines)


# ---------------------------------------------------------------- start-up

def watch_start(session, programs, argv, cwd, stdin):
    """(mapped ms, painted ms, CPU ms at paint, late) of one start, or None when it failed."""
    result = subprocess.run([str(programs.xwatch), "start", "--stdin", str(stdin),
                             "--log", str(session.tmp / "start.log"), "--timeout", "20", "--", *map(str, argv)],
                            env=session.env, cwd=cwd, capture_output=True, text=True, timeout=60)
    values = dict(item.split("=", 1) for item in result.stdout.split() if "=" in item)
    if result.returncode != 0 or "painted_ns" not in values:
        log(f"start of {Path(str(argv[0])).name} not measured: status {result.returncode} "
            f"{result.stdout.strip()} {result.stderr.strip()[-300:]}")
        return None
    cpu = int(values.get("cpu_ns", -1))
    return (int(values["mapped_ns"]) / 1e6, int(values["painted_ns"]) / 1e6, cpu / 1e6 if cpu >= 0 else None,
            values.get("late") == "1")


BARE_LABEL = "bare Qt + Chinese label"
BARE_TIMER = "bare Qt + empty 1 s timer"
BARE_TIMERS = "bare Qt + empty 1 s and 50 ms timers"
BARE_TIMER_READING = "bare Qt + 1 s timer reading logo1.bmp whole"
BARE_TIMERS_READING = "bare Qt + 50 ms timer and 1 s timer reading logo1.bmp whole"


def bench_startup(programs, runs):
    log(f"start-up: {runs} interleaved runs of the bar, bare Qt (empty and with a label), dmenu and rofi -dmenu")
    commands = {"bar": [programs.bar], "bare Qt": [programs.bare], BARE_LABEL: [programs.bare, "--label"],
                "dmenu": ["dmenu"], "rofi -dmenu": ["rofi", "-dmenu"]}
    names = list(commands)
    mapped = {name: Series() for name in names}
    painted = {name: Series() for name in names}
    cpu = {name: Series() for name in names}
    late = {name: 0 for name in names}
    with desktop_session() as session:
        cwd = logo_folder(session)
        menu = session.tmp / "menu.txt"
        menu.write_text("\n".join(MENU) + "\n")
        # One start each that is not counted: the bus activations and caches
        # a desktop session has long warmed up.
        for name in names:
            watch_start(session, programs, commands[name], cwd, menu)
        for _ in range(runs):
            for name in names:
                outcome = watch_start(session, programs, commands[name], cwd, menu)
                mapped[name].add(outcome[0] if outcome else None)
                painted[name].add(outcome[1] if outcome else None)
                cpu[name].add(outcome[2] if outcome else None)
                if outcome and outcome[3]:
                    late[name] += 1
    rows = []
    targets = {("start-up to first paint", BARE_LABEL): Target(ratio=1.05),
               ("start-up to first paint", "rofi -dmenu"): Target(ratio=1.0, below=True)}
    for figure, series in (("start-up to window mapped", mapped), ("start-up to first paint", painted)):
        for reference in ("bare Qt", "dmenu", "rofi -dmenu", BARE_LABEL):
            rows.append(Row(figure, "ms", series["bar"], reference, series[reference], digits=1,
                            note="context" if reference == BARE_LABEL else "",
                            target=targets.get((figure, reference))))
    for reference in ("bare Qt", BARE_LABEL):
        rows.append(Row("CPU time used until the first paint", "ms", cpu["bar"], reference, cpu[reference],
                        digits=1, note="context" if reference == BARE_LABEL else ""))
    return rows, late


# ----------------------------------------------------- memory and idle cost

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


def show_about(session, bar, bar_window):
    """Puts the bar into the tray and opens the about window from the tray
    menu's second item. Returns the about window."""
    bar_window.click(*MINIMISE_BUTTON)
    icon = wait_until(lambda: tray_icon_window(session, bar), timeout=20, what="the bar's tray icon")
    area = icon.geometry()
    harness.move_pointer(session, area.x + area.width // 2, area.y + area.height // 2)
    harness.mouse_down(session, 3)
    harness.mouse_up(session, 3)
    menu = wait_until(lambda: [w for w in harness.find_windows(session, pid=bar.pid)
                               if w.geometry().height > 40 and w.geometry().width < 300
                               and w.geometry().height < 200],
                      timeout=20, what="the tray menu")[0]
    rect = menu.geometry()
    # Three items of equal height: the second is "关于岩舟".
    harness.click(session, rect.x + rect.width // 2, rect.y + rect.height // 2)
    return bar.wait_for_window(name=ABOUT_CAPTION, timeout=20)


def bench_idle(programs, pairs, seconds):
    """Memory and idle cost of `pairs` bars and bare Qt programs resting on
    screen, and of `pairs` bars hidden at the top edge and `pairs` bars with
    the about window open, all running at the same time, one display each."""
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
                                    ("timer", programs.bare, ("--timers", "1000")),
                                    ("timers", programs.bare, ("--timers", "1000,50")),
                                    ("timer+read", programs.bare, ("--timers", "1000", "--read", "logo1.bmp")),
                                    ("timers+read", programs.bare,
                                     ("--timers", "1000,50", "--read", "logo1.bmp"))):
                app = run_app(session, exe, cwd=cwd, args=args)
                w = Watched(kind, app.pid, time.monotonic())
                w.app, w.session = app, session
                watched.append(w)
        for w in watched:
            w.window = w.app.wait_for_window()
            begin_idle(w)

        for kind in ("hidden", "about"):
            for _ in range(pairs):
                try:
                    session = session_with(tray=(kind == "about"))
                    app = run_app(session, programs.bar, cwd=logo_folder(session))
                    window = app.wait_for_window()
                    if kind == "hidden":
                        hide_at_top(session, window)
                    else:
                        show_about(session, app, window)
                except (AssertionError, RuntimeError, LookupError, IndexError) as error:
                    problems.append(f"{kind}: {error}".splitlines()[0])
                    log(f"scenario {kind} not set up: {str(error).splitlines()[0]}")
                    break
                w = Watched(kind, app.pid, time.monotonic())
                w.app, w.session = app, session
                begin_idle(w)
                watched.append(w)

        for w in sorted(watched, key=lambda w: w.t0):
            left = w.t0 + seconds - time.monotonic()
            if left > 0:
                time.sleep(left)
            end_idle(w, seconds)
        log("idle runs done, closing their sessions")

    series = {(kind, key): Series() for kind in ("bar", "bare", "label", "timer", "timers", "timer+read",
                                                 "timers+read", "hidden", "about")
              for key in ("cpu_ms_per_min", "wakeups_per_s", "hwm_mib", "rss_mib")}
    for w in watched:
        for key in ("cpu_ms_per_min", "wakeups_per_s", "hwm_mib", "rss_mib"):
            series[(w.kind, key)].add(w.result[key] if w.result else None)
    for kind in ("hidden", "about"):
        for key in ("cpu_ms_per_min", "wakeups_per_s"):
            if not series[(kind, key)].values and not series[(kind, key)].failed:
                series[(kind, key)].failed = pairs
    s = series
    rows = [
        Row("peak resident memory (VmHWM), resting", "MiB", s[("bar", "hwm_mib")], "bare Qt", s[("bare", "hwm_mib")]),
        Row(f"resident memory after {seconds:g} s, resting", "MiB", s[("bar", "rss_mib")], "bare Qt",
            s[("bare", "rss_mib")]),
        Row("peak resident memory (VmHWM), resting", "MiB", s[("bar", "hwm_mib")], BARE_LABEL,
            s[("label", "hwm_mib")], note="context", target=Target(ratio=1.08)),
        Row(f"resident memory after {seconds:g} s, resting", "MiB", s[("bar", "rss_mib")], BARE_LABEL,
            s[("label", "rss_mib")], note="context"),
        Row("idle CPU, resting on screen", "CPU ms/min", s[("bar", "cpu_ms_per_min")], "bare Qt",
            s[("bare", "cpu_ms_per_min")], digits=0),
        Row("idle wake-ups, resting on screen", "1/s", s[("bar", "wakeups_per_s")], "bare Qt",
            s[("bare", "wakeups_per_s")], digits=2),
        Row("idle CPU, resting on screen", "CPU ms/min", s[("bar", "cpu_ms_per_min")], BARE_TIMER,
            s[("timer", "cpu_ms_per_min")], digits=0, note="context: the cost of a 1 s wake-up",
            target=Target(ratio=1.15)),
        Row("idle CPU, resting on screen", "CPU ms/min", s[("bar", "cpu_ms_per_min")], BARE_TIMER_READING,
            s[("timer+read", "cpu_ms_per_min")], digits=0,
            note="context: the floor of a logo read whole every second"),
        Row("idle CPU, hidden at the top edge", "CPU ms/min", s[("hidden", "cpu_ms_per_min")], "bare Qt",
            s[("bare", "cpu_ms_per_min")], digits=0),
        Row("idle wake-ups, hidden at the top edge", "1/s", s[("hidden", "wakeups_per_s")], "bare Qt",
            s[("bare", "wakeups_per_s")], digits=2),
        Row("idle CPU, hidden at the top edge", "CPU ms/min", s[("hidden", "cpu_ms_per_min")], BARE_TIMERS,
            s[("timers", "cpu_ms_per_min")], digits=0, note="context: the cost of its wake-ups",
            target=Target(ratio=1.15)),
        Row("idle CPU, hidden at the top edge", "CPU ms/min", s[("hidden", "cpu_ms_per_min")], BARE_TIMERS_READING,
            s[("timers+read", "cpu_ms_per_min")], digits=0,
            note="context: the floor of its wake-ups with the logo read whole"),
        Row("idle CPU, about window open", "CPU ms/min", s[("about", "cpu_ms_per_min")], "bare Qt",
            s[("bare", "cpu_ms_per_min")], digits=0),
        Row("idle wake-ups, about window open", "1/s", s[("about", "wakeups_per_s")], "bare Qt",
            s[("bare", "wakeups_per_s")], digits=2),
    ]
    return rows, problems


# ------------------------------------------------- docked under window managers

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


# ------------------------------------------------------------ click to browser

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
            target=Target(ratio=0.4)),
        Row("click on the search button to launcher started", "ms", ours, "bare Qt button, posix_spawnp", spawned,
            digits=2, note="context: the floor of starting a launcher"),
        Row("real xdg-open started to browser (handler) started", "ms", handler,
            note="context: the desktop's part, not ours", digits=1),
    ]


# --------------------------------------------------------------- address rule

def bench_address(programs, repetitions):
    log(f"address rule: Google Benchmark, {repetitions} repetitions")
    out = Path(programs.build) / "bench" / "address.json"
    result = subprocess.run([str(programs.address), f"--benchmark_repetitions={repetitions}",
                             "--benchmark_enable_random_interleaving=true", "--benchmark_min_time=0.05",
                             f"--benchmark_out={out}", "--benchmark_out_format=json"],
                            capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        log(f"address benchmark failed: {result.stderr.strip()[-500:]}")
        return []
    data = json.loads(out.read_text())
    runs = {}
    for entry in data["benchmarks"]:
        if entry.get("run_type") != "iteration":
            continue
        name = entry["run_name"]
        runs.setdefault(name, []).append(entry)
    rows = []
    runs = dict(sorted(runs.items(), key=lambda item: (not item[0].startswith("Compose"), item[0])))
    labels = {"0": "short query (天气, 4 bytes)", "1": "1,000 Chinese characters (2,000 bytes)",
              "2": "100,000 mixed characters"}
    for name, entries in runs.items():
        function, _, arg = name.partition("/")
        size = int(entries[0]["query_bytes"])
        scale = {"ns": 1, "us": 1e3, "ms": 1e6}[entries[0]["time_unit"]]
        per_call = Series([e["real_time"] * scale for e in entries])
        per_byte = Series([e["real_time"] * scale / size for e in entries])
        what = "ComposeSearchAddress" if function == "ComposeAddress" else "text::ToCp936"
        label = labels.get(arg, arg)
        if arg == "2":
            label += f" ({size:,} bytes)"
        target = Target(value=2000) if what == "text::ToCp936" and arg == "0" else None
        rows.append(Row(f"{what}, {label}", "ns/call", per_call, digits=0 if per_call.median > 100 else 1,
                        target=target))
        rows.append(Row(f"{what}, {label}", "ns/byte", per_byte, digits=2))
    return rows


# ------------------------------------------------------------------- growth

def bench_growth(programs, runs):
    log(f"growth: {runs} runs of 10,000 logo ticks and 10,000 auto-hide cycles")
    start, logo, hide, heap_start, heap_logo, heap_hide = (Series() for _ in range(6))
    drivers = ("?", "?")
    folder = Path(programs.build) / "bench" / "logos"
    runtime = Path(programs.build) / "bench" / "runtime"
    for path in (folder, runtime):
        path.mkdir(parents=True, exist_ok=True)
    runtime.chmod(0o700)
    for name in ("logo1.bmp", "logo2.bmp"):
        shutil.copy(ROOT / "data" / name, folder / name)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=str(runtime))
    for _ in range(runs):
        result = subprocess.run([str(programs.growth), "10000", "10000"], cwd=folder, env=env,
                                capture_output=True, text=True, timeout=600)
        values = dict(item.split("=", 1) for item in result.stdout.split() if "=" in item)
        if result.returncode != 0 or "autohide_rss_kib" not in values:
            log(f"growth run failed: {result.stdout.strip()} {result.stderr.strip()[-300:]}")
            for series in (start, logo, hide, heap_start, heap_logo, heap_hide):
                series.add(None)
            continue
        drivers = (values.get("logo_driver", "?"), values.get("autohide_driver", "?"))
        start.add(int(values["start_rss_kib"]) / 1024)
        logo.add(int(values["logo_rss_kib"]) / 1024)
        hide.add(int(values["autohide_rss_kib"]) / 1024)
        heap_start.add(int(values["start_heap"]) / 1024)
        heap_logo.add(int(values["logo_heap"]) / 1024)
        heap_hide.add(int(values["autohide_heap"]) / 1024)
    return [
        Row("resident memory after 10,000 logo ticks", "MiB", logo, "at start", start, digits=2,
            note=f"{drivers[0]}, about window shown and painted"),
        Row("resident memory after 10,000 more auto-hide cycles", "MiB", hide, "at start", start, digits=2,
            note=drivers[1]),
        Row("heap in use after 10,000 logo ticks", "KiB", heap_logo, "at start", heap_start, digits=1),
        Row("heap in use after 10,000 more auto-hide cycles", "KiB", heap_hide, "at start", heap_start, digits=1),
    ]


def bench_tray_growth(programs, runs, trips=1000):
    """The heap over round trips into a StatusNotifierItem notification area
    (lxqt-panel's) and back, driven in-process."""
    if harness.missing_programs(["lxqt-panel", "openbox", "dbus-daemon"]):
        log("tray growth: lxqt-panel, openbox or dbus-daemon missing; skipped")
        return []
    log(f"tray growth: {runs} runs of {trips:,} round trips through lxqt-panel's notification area")
    before, after = Series(), Series()
    for _ in range(runs):
        with XSession(window_manager="openbox", session_bus=True) as session:
            harness.start_panel(session, "lxqt-panel")
            result = subprocess.run([str(programs.growth), "10", "10", str(trips)], cwd=logo_folder(session),
                                    env=session.env, capture_output=True, text=True, timeout=900)
        values = dict(item.split("=", 1) for item in result.stdout.split() if "=" in item)
        if result.returncode != 0 or "tray_heap" not in values or values.get("in_tray") == "0":
            log(f"tray growth run failed: {result.stdout.strip()} {result.stderr.strip()[-300:]}")
            before.add(None)
            after.add(None)
            continue
        before.add(int(values["autohide_heap"]) / 1024)
        after.add(int(values["tray_heap"]) / 1024)
    return [Row(f"heap in use after {trips:,} tray round trips (StatusNotifierItem)", "KiB", after,
                "before them", before, digits=1, note="lxqt-panel; the minimise button, then N1")]


# --------------------------------------------------------------------- main

SECTIONS = ("startup", "idle", "docked", "click", "address", "growth")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build-release"))
    parser.add_argument("--out", default=str(ROOT / "build" / "bench"))
    parser.add_argument("--runs", type=int, default=20, help="runs of the start-up and click figures")
    parser.add_argument("--idle-runs", type=int, default=10, help="instances per idle scenario")
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--only", nargs="*", choices=SECTIONS, default=list(SECTIONS))
    options = parser.parse_args(argv)

    programs = Programs(Path(options.build).resolve())
    programs.check()
    out = Path(options.out)
    out.mkdir(parents=True, exist_ok=True)
    began = time.monotonic()
    header = machine_description(programs.build)

    rows, notes = [], []

    def section(name, run):
        # A section that breaks is reported and the others still run.
        if name not in options.only:
            return
        try:
            run()
        except Exception as error:  # noqa: BLE001 - nothing fails on a figure
            log(f"section {name} broke off: {error!r}")
            notes.append(f"Section {name} broke off: {str(error).splitlines()[0] if str(error) else repr(error)}")

    def startup():
        startup_rows, late = bench_startup(programs, options.runs)
        rows.extend(startup_rows)
        if any(late.values()):
            notes.append("Starts whose window was mapped before the watcher could select its Expose events "
                         "(their first paint may be the server's background fill, within 0.1 ms of the map "
                         "for dmenu): " + ", ".join(f"{name} {count}" for name, count in late.items() if count)
                         + ".")

    def idle():
        idle_rows, problems = bench_idle(programs, options.idle_runs, options.idle_seconds)
        rows.extend(idle_rows)
        notes.extend(f"Not measured: {p}" for p in problems)

    def docked():
        docked_rows, problems = bench_docked_at_rest(1, 30.0, programs)
        rows.extend(docked_rows)
        notes.extend(f"Not measured: {p}" for p in problems)

    section("startup", startup)
    section("idle", idle)
    section("docked", docked)
    section("click", lambda: rows.extend(bench_click(programs, options.runs)))
    section("address", lambda: rows.extend(bench_address(programs, 10)))
    section("growth", lambda: rows.extend(bench_growth(programs, 10)))
    section("tray growth", lambda: rows.extend(bench_tray_growth(programs, 3)))

    minutes = (time.monotonic() - began) / 60
    notes.append(f"Measured in {minutes:.1f} min.")
    text = ("# Benchmarks of 岩舟搜索\n\n" + header + "\n\n" + table(rows) + "\n\n"
            + "\n".join(f"- {n}" for n in notes) + "\n")
    (out / "results.md").write_text(text)
    print(text)
    print(f"written to {out / 'results.md'}", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
