"""The address rule and the code page conversion under Google Benchmark."""

import json
import subprocess
from pathlib import Path

from .common import log
from .figures import Row, Series, Target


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
