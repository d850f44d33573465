"""Start-up: from exec to the window mapped and first painted, against bare
Qt programs, dmenu and rofi."""

import re
import shutil
import subprocess
from pathlib import Path

from harness import logo_folder, run_app, wait_until

from .common import BARE_LABEL, BARE_WIDGETS, BARE_FLOOR, MENU, desktop_session, log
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
    log(f"start-up: {runs} interleaved runs of the bar, bare Qt (empty, with a label, with the bar's widget "
        "kinds and with them and the title's font), dmenu and rofi -dmenu")
    commands = {"bar": [programs.bar], "bare Qt": [programs.bare], BARE_LABEL: [programs.bare, "--label"],
                BARE_WIDGETS: [programs.bare, "--widgets"],
                BARE_FLOOR: [programs.bare, "--widgets", "--title-font"],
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
    targets = {("start-up to first paint", BARE_LABEL): Target(ratio=1.15),
               ("start-up to first paint", BARE_WIDGETS): Target(ratio=1.05),
               ("start-up to first paint", BARE_FLOOR): Target(ratio=1.05),
               ("start-up to first paint", "rofi -dmenu"): Target(ratio=1.0, below=True)}
    for figure, series in (("start-up to window mapped", mapped), ("start-up to first paint", painted)):
        for reference in ("bare Qt", "dmenu", "rofi -dmenu", BARE_LABEL, BARE_WIDGETS, BARE_FLOOR):
            target = targets.get((figure, reference))
            rows.append(Row(figure, "ms", series["bar"], reference, series[reference], digits=1,
                            note="context" if reference in (BARE_LABEL, BARE_WIDGETS) and target is None else "",
                            target=target))
    for reference in ("bare Qt", BARE_LABEL, BARE_WIDGETS, BARE_FLOOR):
        rows.append(Row("CPU time used until the first paint", "ms", cpu["bar"], reference, cpu[reference],
                        digits=1, note="context" if reference != "bare Qt" else ""))
    return rows, late


# The end of a window's first frame: painted and flushed to the server.
FIRST_FRAME = "QWidgetRepaintManager::paintAndFlush*"


def instructions_to_first_paint(session, argv, cwd):
    """Instructions a program runs from exec to the end of its first frame,
    counted by callgrind: the same on a busy machine as on an idle one. None
    when valgrind wrote no count."""
    out = session.tmp / f"callgrind.{Path(str(argv[0])).name}.{len(list(session.tmp.glob('callgrind.*')))}"
    app = run_app(session, "valgrind", cwd=cwd, args=[
        "--tool=callgrind", f"--callgrind-out-file={out}", f"--dump-after={FIRST_FRAME}", *map(str, argv)])
    try:
        dump = wait_until(lambda: next((p for p in out.parent.glob(out.name + ".*")
                                        if "totals:" in p.read_text(errors="replace")), None),
                          timeout=240, what=f"the first frame of {Path(str(argv[0])).name} under callgrind")
        match = re.search(r"^totals:\s+(\d+)", dump.read_text(errors="replace"), re.M)
        return int(match.group(1)) if match else None
    except AssertionError as error:
        log(f"instructions of {Path(str(argv[0])).name} not counted: {str(error).splitlines()[0]}")
        return None
    finally:
        app.stop()


def bench_instructions(programs, runs):
    if shutil.which("valgrind") is None:
        log("instructions to the first paint: valgrind missing (scripts/install-deps.sh bench); skipped")
        return []
    log(f"instructions to the first paint: {runs} callgrind runs of the bar and its three references")
    commands = {"bar": [programs.bar], BARE_LABEL: [programs.bare, "--label"],
                BARE_WIDGETS: [programs.bare, "--widgets"],
                BARE_FLOOR: [programs.bare, "--widgets", "--title-font"]}
    counts = {name: Series() for name in commands}
    with desktop_session() as session:
        cwd = logo_folder(session)
        for _ in range(runs):
            for name, argv in commands.items():
                count = instructions_to_first_paint(session, argv, cwd)
                counts[name].add(count / 1e6 if count else None)
    return [Row("instructions from exec to the end of the first frame", "M instructions", counts["bar"],
                BARE_LABEL, counts[BARE_LABEL], digits=2, note="callgrind", target=Target(ratio=1.10)),
            Row("instructions from exec to the end of the first frame", "M instructions", counts["bar"],
                BARE_WIDGETS, counts[BARE_WIDGETS], digits=2, note="callgrind", target=Target(ratio=1.05)),
            Row("instructions from exec to the end of the first frame", "M instructions", counts["bar"],
                BARE_FLOOR, counts[BARE_FLOOR], digits=2,
                note="callgrind; the floor: the widgets and the title's font", target=Target(ratio=1.05))]
