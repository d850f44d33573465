#!/usr/bin/env bash
# Runs every built libFuzzer target in build-fuzz/fuzz/ for the given number of
# seconds each (default 60), on its corpus folder fuzz/corpus/<name without
# fuzz_>. A missing corpus folder is created with a small seed. Fails when any
# fuzzer finds a crash, a leak or a hang; the failing input is kept in
# build-fuzz/artifacts/.
# Usage: scripts/run-fuzzers.sh [seconds]   (build first: cmake --preset fuzz && cmake --build --preset fuzz)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "run-fuzzers: seconds must be a positive whole number, not '$seconds'" >&2
  exit 2
fi

fuzzers=()
for binary in "$root"/build-fuzz/fuzz/fuzz_*; do
  [[ -f "$binary" && -x "$binary" ]] && fuzzers+=("$binary")
done
if [[ ${#fuzzers[@]} -eq 0 ]]; then
  echo "run-fuzzers: no fuzzers in build-fuzz/fuzz/; build them with: cmake --preset fuzz && cmake --build --preset fuzz" >&2
  exit 1
fi

artifacts="$root/build-fuzz/artifacts"
logs="$root/build-fuzz/fuzz-logs"
mkdir -p "$artifacts" "$logs"

failed=()
for binary in "${fuzzers[@]}"; do
  name=$(basename "$binary")
  corpus="$root/fuzz/corpus/${name#fuzz_}"
  if [[ ! -d "$corpus" ]]; then
    mkdir -p "$corpus"
    printf 'seed' >"$corpus/seed-minimal"
    echo "run-fuzzers: created $corpus with a minimal seed"
  fi
  log="$logs/$name.log"
  echo "run-fuzzers: $name for ${seconds}s on ${corpus#"$root"/}"
  if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/$name-" "$corpus" >"$log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done' "$log" | sed "s/^/  /" || true
  else
    echo "run-fuzzers: $name FAILED; the log is $log, the input in $artifacts/" >&2
    grep -E 'ERROR|property violated|SUMMARY|Test unit written' "$log" | sed "s/^/  /" >&2 || true
    failed+=("$name")
  fi
done

if [[ ${#failed[@]} -gt 0 ]]; then
  echo "run-fuzzers: findings in ${failed[*]}" >&2
  exit 1
fi
echo "run-fuzzers: no findings"
