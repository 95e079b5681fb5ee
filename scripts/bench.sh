#!/usr/bin/env bash
# Every benchmark in one run, on an optimised build (RelWithDebInfo with the benchmarks, in
# BUILD_DIR, default build-bench), printed as one table: what is measured, the figure,
# the goal, the verdict and the peer it was measured against. Rows marked "in-process"
# time library calls inside a benchmark program and are set only against figures of the
# same kind; every other row is the real program on a pseudo-terminal. Ratios come from
# repeated runs in random turns, with their medians and spreads. Each benchmark leaves no
# process and no file behind (the generated keyrings and homes of distinct keys stay in
# BUILD_DIR for the next run: the first run makes them, in about 15 minutes).
# Usage: scripts/bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
bench_build "$build" wendax wendax-pgp pgp_stand_in child_bench message_bench editor_bench
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
started=$(date -u '+%Y-%m-%d %H:%M')
load=$(cut -d' ' -f1 /proc/loadavg)
for b in render idle keyring startup viewer viewer-charsets sign signature editor message child ops; do
  echo "bench: $b" >&2
  # A benchmark that fails is a row of its own; the others still run.
  "scripts/bench-$b.sh" "$build" >> "$rows" \
    || printf 'scripts/bench-%s.sh\tfailed\tto run\tMISSED\tits error is above\n' "$b" >> "$rows"
done
echo "One run of scripts/bench.sh from $started to $(date -u '+%H:%M') UTC on $(nproc) cores" \
  "(load average $load when it started)."
echo
python3 - "$rows" <<'PY'
import sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
print("| What | Figure | Goal | Verdict | Beside it |")
print("|---|---|---|---|---|")
for r in rows:
    r += [""] * (5 - len(r))
    print("| " + " | ".join(c.replace("|", "/") for c in r[:5]) + " |")
goals = [r for r in rows if r[3] in ("met", "MISSED")]
met = sum(1 for r in goals if r[3] == "met")
print(f"\n{met} of {len(goals)} goals met.")
PY
