"""Growth: resident memory and heap over many logo ticks, auto-hide cycles
and tray round trips."""

import os
import shutil
import subprocess
from pathlib import Path

import harness
from harness import XSession, logo_folder

from .common import ROOT, log
from .figures import Row, Series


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
