#!/usr/bin/python3
"""Where the bar's time and memory go: callgrind profiles of its start-up and
of its idle ticks, with the instruction counts of the heaviest functions,
and its resident memory by mapping against the bare Qt program's.

    PYTHONPATH=tests/e2e /usr/bin/python3 bench/profile.py [--build build-release] [--out build/bench/profiles]
                                      [--only startup labelled rest hidden mappings] [--seconds S]

  startup   from exec until a second after the window was mapped (first paint,
            first logo tick included)
  labelled  the same for the bare Qt program with its Chinese label, the
            start-up reference
  rest      S seconds resting on screen: the about window's logo tick
  hidden    S seconds slid up at the top edge: Timer1's 50 ms tick as well
  mappings  resident memory by mapping (libraries, heap, fonts), the bar
            against the bare Qt program with its label, 3 s after each
            window was mapped: mappings.txt

Each profile is written as callgrind.<name> with callgrind-<name>.txt beside
it (callgrind_annotate, inclusive counts). Instruction counts do not depend
on how busy the machine is; the elapsed time under valgrind means nothing.
Needs valgrind (Debian package valgrind) and a release build with the
benchmark programs (-g gives source lines: CMAKE_CXX_FLAGS=-g).
"""

import argparse
import subprocess
import sys
import time
from pathlib import Path

from harness import logo_folder, proc_status, run_app, status_kib

from yzbench.common import Programs, desktop_session, log
from yzbench.idle import hide_at_top

ROOT = Path(__file__).resolve().parent

SECTIONS = ("startup", "labelled", "rest", "hidden", "mappings")


def profile(programs, name, out, seconds):
    target = out / f"callgrind.{name}"
    for old in out.glob(f"callgrind.{name}*"):
        old.unlink()
    # Start-up is counted from exec; the idle profiles only once the bar rests.
    options = ["--tool=callgrind", f"--callgrind-out-file={target}"]
    if name not in ("startup", "labelled"):
        options.append("--instr-atstart=no")
    program = f"{programs.bare} --label" if name == "labelled" else str(programs.bar)
    with desktop_session() as session:
        wrapper = session.tmp / "under-callgrind"
        wrapper.write_text(f"#!/bin/sh\nexec valgrind {' '.join(options)} {program}\n")
        wrapper.chmod(0o755)
        app = run_app(session, wrapper, cwd=logo_folder(session))
        window = app.wait_for_window(timeout=180)
        if name in ("startup", "labelled"):
            time.sleep(1)
        else:
            if name == "hidden":
                hide_at_top(session, window)
            time.sleep(2)
            subprocess.run(["callgrind_control", "--instr=on", str(app.pid)], capture_output=True, check=False)
            time.sleep(seconds)
        subprocess.run(["callgrind_control", "--dump", str(app.pid)], capture_output=True, check=False)
        time.sleep(1)
    dumps = sorted(out.glob(f"callgrind.{name}.*"))
    if not dumps:
        log(f"{name}: no profile was written")
        return
    dumps[-1].rename(target)
    summary = subprocess.run(["callgrind_annotate", "--inclusive=yes", "--threshold=99", str(target)],
                             capture_output=True, text=True, check=False).stdout
    (out / f"callgrind-{name}.txt").write_text(summary)
    log(f"{name}: {target} and callgrind-{name}.txt")


def resident_by_mapping(pid):
    """KiB resident per mapped file ([heap], [anon] and the like by name)."""
    resident, name = {}, "[anon]"
    for line in Path(f"/proc/{pid}/smaps").read_text().splitlines():
        fields = line.split()
        if "-" in fields[0] and not fields[0].endswith(":"):
            name = fields[5] if len(fields) > 5 else "[anon]"
        elif fields[0] == "Rss:":
            resident[name] = resident.get(name, 0) + int(fields[1])
    return resident


def mappings(programs, out):
    readings = {}
    with desktop_session() as session:
        for label, argv in (("bar", [programs.bar]), ("labelled", [programs.bare, "--label"])):
            app = run_app(session, argv[0], cwd=logo_folder(session), args=argv[1:])
            app.wait_for_window(timeout=60)
            time.sleep(3)
            peak = status_kib(proc_status(app.pid), "VmHWM")
            readings[label] = (peak, resident_by_mapping(app.pid))
            app.stop()
    (bar_peak, bar), (bare_peak, bare) = readings["bar"], readings["labelled"]
    lines = [f"peak resident (VmHWM): bar {bar_peak} KiB, bare Qt + label {bare_peak} KiB, "
             f"{bar_peak / bare_peak:.3f}x", "", "difference KiB   bar KiB  bare KiB  mapping"]
    for name in sorted(set(bar) | set(bare), key=lambda n: bare.get(n, 0) - bar.get(n, 0)):
        difference = bar.get(name, 0) - bare.get(name, 0)
        if difference:
            lines.append(f"{difference:+14d} {bar.get(name, 0):9d} {bare.get(name, 0):9d}  {name}")
    (out / "mappings.txt").write_text("\n".join(lines) + "\n")
    log(f"mappings: {out / 'mappings.txt'}")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT.parent / "build-release"))
    parser.add_argument("--out", default=str(ROOT.parent / "build" / "bench" / "profiles"))
    parser.add_argument("--only", nargs="*", choices=SECTIONS, default=list(SECTIONS))
    parser.add_argument("--seconds", type=float, default=20.0)
    options = parser.parse_args(argv)
    programs = Programs(Path(options.build).resolve())
    programs.check()
    out = Path(options.out)
    out.mkdir(parents=True, exist_ok=True)
    for name in options.only:
        if name == "mappings":
            mappings(programs, out)
        else:
            profile(programs, name, out, options.seconds)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
