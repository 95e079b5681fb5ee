#!/usr/bin/env bash
# A message rewrite: ExtractBody plus MergeBack on a 10 MB message of 200,000 lines,
# against cp of the same file and cp followed by fdatasync (bench/message_bench.cpp), with
# the files in the build directory: on the disk, not on a /tmp that may live in memory.
# In-process on both sides: the library calls against the benchmark's own copy loop (no
# PGP, no process start, no screen); scripts/bench-sign.sh times Sign as a user meets it.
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
  --benchmark_enable_random_interleaving=true \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json > /dev/null
python3 - "$json" "$build ($fs_type)" <<'PY'
import json, statistics, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b["run_name"], []).append(b["real_time"])
rewrite = runs["BM_ExtractBodyAndMergeBack"]
rw = statistics.median(rewrite)
for base, name, goal in (("BM_CopyFileSync", "cp + fdatasync", 1.5), ("BM_CopyFile", "cp", 3.0)):
    copy = runs[base]
    c = statistics.median(copy)
    ratios = [x / y for x, y in zip(sorted(rewrite), sorted(copy))]
    print(f"in-process: ExtractBody + MergeBack, 10 MB of 200,000 lines, against {name} in the same process"
          f"\t{rw / c:.2f} x (medians of {len(rewrite)}; {min(ratios):.2f}-{max(ratios):.2f} rank by rank)"
          f"\tat most {goal:g} x\t{'met' if rw / c <= goal else 'MISSED'}"
          f"\trewrite {rw:.0f} ms ({min(rewrite):.0f}-{max(rewrite):.0f}), {name} {c:.0f} ms"
          f" ({min(copy):.0f}-{max(copy):.0f}); random turns, files in {sys.argv[2]}")
PY
