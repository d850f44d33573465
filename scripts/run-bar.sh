#!/usr/bin/env bash
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bar="$root/build/yanzhou-search"
if [[ ! -x "$bar" ]]; then
  echo "run-bar: $bar is not built yet" >&2
  exit 1
fi
# The about window alternates the logo files of the folder it starts in.
cd "$root/data"
exec "$bar"
