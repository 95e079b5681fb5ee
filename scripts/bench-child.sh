#!/usr/bin/env bash
# Child output throughput: cat of a 10 MB file on a pty, read raw by the parent, against
# the same through the launcher (libvterm, cells copied back and presented), for plain
# text and for lines with colours; the goal is at most 3 times the raw read. Both sides
# run in the benchmark's own process (bench/child_bench.cpp) with a real cat as the child,
# one run per repetition, nine repetitions of each in random turns.
# Usage: scripts/bench-child.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
bench_build "$build" child_bench
json=$(mktemp)
trap 'rm -f "$json"' EXIT
"$build/child_bench" --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true \
  --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json > /dev/null
python3 - "$json" <<'PY'
import json, statistics, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    name, arg = b["name"].split("/")[:2]
    runs.setdefault((name, arg), []).append(b["real_time"])
for arg, kind in (("coloured:0", "plain text"), ("coloured:1", "coloured lines")):
    raw = runs[("BM_CatOnPtyReadRaw", arg)]
    launcher = runs[("BM_CatThroughLauncher", arg)]
    r, l = statistics.median(raw), statistics.median(launcher)
    ratios = [x / y for x, y in zip(sorted(launcher), sorted(raw))]
    print(f"child program: cat of 10 MB of {kind} through the launcher, against the raw read"
          f"\t{l / r:.2f} x (medians of {len(raw)}; {min(ratios):.2f}-{max(ratios):.2f} rank by rank)"
          f"\tat most 3 x\t{'met' if l / r <= 3 else 'MISSED'}"
          f"\tin-process harness on both sides, random turns: raw {r:.0f} ms ({min(raw):.0f}-{max(raw):.0f}),"
          f" launcher {l:.0f} ms ({min(launcher):.0f}-{max(launcher):.0f})")
PY
