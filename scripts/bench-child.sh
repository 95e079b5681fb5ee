#!/usr/bin/env bash
# Child output throughput: cat of a 10 MB file on a pty, read raw by the parent, against
# the same through the launcher (libvterm, cells copied back and presented), for plain
# text and for lines with colours; the goal is at most 3 times the raw read.
# Usage: scripts/bench-child.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
bench_build "$build" child_bench
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/child_bench" --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json \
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
    ratio = launcher / raw
    print(f"child program: cat of 10 MB of {kind} through the launcher\t{ratio:.2f} x the raw read"
          f"\tat most 3 x\t{'met' if ratio <= 3 else 'MISSED'}"
          f"\traw {raw:.0f} ms, launcher {launcher:.0f} ms")
PY
