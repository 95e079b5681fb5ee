#!/usr/bin/env bash
# A message rewrite: ExtractBody plus MergeBack on a 10 MB message of 200,000 lines,
# against cp of the same file and cp followed by fdatasync (bench/message_bench.cpp), with
# the files in the build directory: on the disk, not on a /tmp that may live in memory.
# Usage: scripts/bench-message.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
bench_build "$build" message_bench
json=$(mktemp)
trap 'rm -f "$json"' EXIT
fs_type=$(findmnt -n -o FSTYPE -T "$build" 2>/dev/null || stat -f -c %T "$build")
# The repetitions of the three run in random turns, so that the machine's drift over the
# run (other work, the disk's write cache) falls on the rewrite and the copies alike.
WX_BENCH_DIR=$build "$build/message_bench" --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json > /dev/null
python3 - "$json" "$build ($fs_type)" <<'PY'
import json, sys
med = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        med[b["run_name"]] = b["real_time"]
rewrite = med["BM_ExtractBodyAndMergeBack"]
for base, name, goal in (("BM_CopyFileSync", "cp + fdatasync", 1.5), ("BM_CopyFile", "cp", 3.0)):
    ratio = rewrite / med[base]
    print(f"ExtractBody + MergeBack, 10 MB of 200,000 lines, against {name}\t{ratio:.2f} x"
          f"\tat most {goal:g} x\t{'met' if ratio <= goal else 'MISSED'}"
          f"\trewrite {rewrite:.0f} ms, {name} {med[base]:.0f} ms (medians of 9 in random turns, files in {sys.argv[2]})")
PY
