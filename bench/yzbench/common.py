"""What every section shares: the programs, the sessions they run in, CPU
and wake-up readings of a process, and the machine's description."""

import contextlib
import datetime
import os
import platform
import re
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

from harness import XSession, cpu_seconds
from bar_texts import ABOUT_TITLE as ABOUT_CAPTION, ENGINE_NAMES as MENU  # noqa: F401 - the sections' texts

ROOT = Path(__file__).resolve().parents[2]

QUERY = "天气"
BAIDU_ADDRESS = "https://www.baidu.com/baidu?word=%CC%EC%C6%F8"


def log(message):
    print(f"[bench {time.strftime('%H:%M:%S')}] {message}", file=sys.stderr, flush=True)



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


BARE_LABEL = "bare Qt + Chinese label"
BARE_WIDGETS = "bare Qt with the bar's widget kinds"
BARE_FLOOR = "bare Qt with the bar's widget kinds and its title's font"
BARE_ALTERNATE = "bare Qt + 97 × 113 picture loaded from logo1.bmp and logo2.bmp in turn each second"
BARE_TIMER = "bare Qt + empty 1 s timer"
BARE_TIMERS = "bare Qt + empty 1 s and 50 ms timers"
BARE_TIMER_READING = "bare Qt + 1 s timer reading logo1.bmp whole"
BARE_TIMER_DECODING = "bare Qt + 1 s timer loading logo1.bmp into a QImage"
BARE_TIMERS_READING = "bare Qt + 50 ms timer and 1 s timer reading logo1.bmp whole"
