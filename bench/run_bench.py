#!/usr/bin/python3
"""The bar's benchmarks, side by side with their references, as one Markdown table.

    PYTHONPATH=tests/e2e /usr/bin/python3 bench/run_bench.py [--build build-release] [--out build/bench]
                                        [--runs N] [--idle-runs N] [--idle-seconds S]
                                        [--only SECTION ...]

Sections (all by default): startup, instructions (to the first frame,
under callgrind), idle (memory and idle cost), docked (a bar at rest at the
top edge under openbox, KWin and mutter), click, quit, address, growth. Each figure is the median of its runs with min and max;
ours and the reference run interleaved (ours, reference, ours, ...), and the
ratio is ours' median over the reference's median. Nothing here fails on a
figure: a measurement that cannot be taken is reported as such and the rest
goes on.

Every X program runs on a private Xvfb display from the end-to-end harness
(the package tests/e2e/harness), with its own session D-Bus daemon, as on a desktop.
"""

import argparse
import sys
import time
from pathlib import Path

try:
    import harness  # noqa: F401 - every section needs it
except ImportError:
    raise SystemExit("run_bench: the end-to-end harness is not importable; run with PYTHONPATH=tests/e2e") from None

from yzbench.address import bench_address
from yzbench.click import bench_click
from yzbench.docked import bench_docked_at_rest
from yzbench.growth import bench_growth, bench_tray_growth
from yzbench.idle import bench_idle
from yzbench.quit import bench_quit
from yzbench.startup import bench_instructions, bench_startup
from yzbench.common import ROOT, Programs, log, machine_description
from yzbench.figures import table


SECTIONS = ("startup", "instructions", "idle", "docked", "click", "quit", "address", "growth")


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
    section("instructions", lambda: rows.extend(bench_instructions(programs, 2)))
    section("click", lambda: rows.extend(bench_click(programs, options.runs)))
    section("quit", lambda: rows.extend(bench_quit(programs, 5)))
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
