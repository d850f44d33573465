"""Start-up: from exec to the window mapped and first painted, against bare
Qt programs, dmenu and rofi."""

import subprocess
from pathlib import Path

from harness import logo_folder

from .common import BARE_LABEL, MENU, desktop_session, log
from .figures import Row, Series, Target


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
