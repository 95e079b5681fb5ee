#!/usr/bin/env bash
# Child output throughput: cat of a 10 MB file on a pty, read raw by the parent, against
# the same through the launcher (libvterm, cells copied back and presented). Prints both
# times and their ratio; the goal is at most 3.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-bench
cmake -S . -B "$dir" -DWX_BENCH=ON -DCMAKE_BUILD_TYPE=Release > "$dir.configure.log" 2>&1 \
  || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$(nproc)" --target child_bench > /dev/null
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$dir/child_bench" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json \
  > /dev/null
python3 - "$json" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b["real_time"] for b in json.load(open(sys.argv[1]))["benchmarks"]}
raw, launcher = runs["BM_CatOnPtyReadRaw"], runs["BM_CatThroughLauncher"]
print(f"cat of 10 MB on a pty, read raw:      {raw:8.1f} ms")
print(f"cat of 10 MB through the launcher:    {launcher:8.1f} ms")
print(f"ratio: {launcher / raw:.2f} (goal at most 3)")
PY
