#!/usr/bin/env bash
# Child output throughput: cat of a 10 MB file on a pty, read raw by the parent, against
# the same through the launcher (libvterm, cells copied back and presented). Prints both
# times and their ratio, for plain text and for lines with colours; the goal is at most 3.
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
times = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    name, arg = b["name"].split("/")[:2]
    times[(name, arg)] = b["real_time"]
for arg, kind in (("coloured:0", "plain text"), ("coloured:1", "coloured lines")):
    raw = times[("BM_CatOnPtyReadRaw", arg)]
    launcher = times[("BM_CatThroughLauncher", arg)]
    print(f"cat of 10 MB of {kind} on a pty: read raw {raw:7.1f} ms, "
          f"through the launcher {launcher:7.1f} ms, ratio {launcher / raw:.2f} (goal at most 3)")
PY
