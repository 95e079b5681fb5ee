#!/usr/bin/env bash
# The message viewer's text store in this process (bench/editor_bench.cpp): Delete and
# Insert of a row in the middle of netmails of 1, 10 and 50 MB, 5,000 of each per
# repetition, and the reading of the 50 MB one whole, nine repetitions in random turns. In-process figures: the work of the key
# alone, not set against any whole process.
# Usage: scripts/bench-editor.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
bench_build "$build" editor_bench
json=$(mktemp)
trap 'rm -f "$json"' EXIT
WX_BENCH_DIR=$build "$build/editor_bench" --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_format=json \
  --benchmark_out="$json" --benchmark_out_format=json > /dev/null
python3 - "$json" <<'PY'
import json, statistics, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b["run_name"], []).append(b["real_time"])
for name, key in (("BM_DeleteRow", "Delete"), ("BM_InsertLine", "Insert")):
    for mb in (1, 10, 50):
        t = [ns / 1000 for ns in runs[f"{name}/MB:{mb}/iterations:5000"]]  # in us
        med = statistics.median(t)
        print(f"in-process: the text store's {key} of a row, {mb} MB netmail\t{med:.2f} us"
              f" (median of {len(t)})\tunder 100 us\t{'met' if med < 100 else 'MISSED'}"
              f"\tspread {min(t):.2f}-{max(t):.2f} us")
load = runs["BM_Load/MB:50"]
print(f"in-process: the text store reading a 50 MB netmail whole (no screen)\t{statistics.median(load):.1f} ms"
      f" (median of {len(load)})\t-\t-\tspread {min(load):.1f}-{max(load):.1f} ms;"
      " the viewer shows the first page before the rest is read")
PY
