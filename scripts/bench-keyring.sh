#!/usr/bin/env bash
# The keyring viewer as a user meets it: the whole wendax on a pseudo-terminal, from the
# key that opens the viewer to its first screen, on rings made by gpg1 (pubring.gpg) and
# by gpg 2 (pubring.kbx) of 1,000, 10,000 and 100,000 keys, beside gpg --list-keys,
# gpg1 --list-keys and pgpdump on the same file; runs in random turns, medians and spread.
# Then, in process (Google Benchmark), the four sorts, a search and reading the ring at
# 100,000 keys. The rings are made once (scripts/make_bench_rings.sh) and kept in
# BUILD_DIR/bench-rings.
# Usage: scripts/bench-keyring.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
runs=${2:-5}
for tool in gpg gpg1 pgpdump gpgconf; do
  command -v "$tool" > /dev/null || { echo "bench-keyring: $tool is needed (scripts/deps.sh)" >&2; exit 1; }
done
bench_build "$build" wendax wendax-pgp keyring_sort_bench
rings="$build/bench-rings"
scripts/make_bench_rings.sh "$rings"
work=$(mktemp -d "$PWD/$build/bench-keyring-XXXXXX")
trap 'rm -rf "$work"' EXIT
bench_demo "$work" "$build"
mkdir "$work/homes"
python3 scripts/bench_pty.py rings --build "$build" --demo "$work/run" --rings "$rings" \
  --scratch "$work/homes" --runs "$runs"
WX_BENCH_RING="$PWD/$rings/gpg1-100000.gpg" "$build/keyring_sort_bench" \
  --benchmark_format=json > "$work/sorts.json" 2> /dev/null
python3 - "$work/sorts.json" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
names = [("BM_SortUserId", "sort by User ID"), ("BM_SortSize", "sort by Size"),
         ("BM_SortKeyId", "sort by KeyId"), ("BM_SortDate", "sort by Date"),
         ("BM_SearchNoMatch", "a search that matches no key"),
         ("BM_ReadAndClear", "reading the ring into the list and emptying it")]
for name, what in names:
    b = runs.get(name)
    if not b or b.get("error_occurred"):
        print(f"[in process] {what}, 100,000 keys\tnot run\tunder 50 ms\tMISSED\t")
        continue
    scale = {"ms": 1, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
    cpu, real = b["cpu_time"] * scale, b["real_time"] * scale
    if name == "BM_ReadAndClear":  # what the whole process on a pty spends is the rows above
        print(f"[in process] {what}, 100,000 keys made by gpg1 (149 MB)\t{cpu:.1f} ms of CPU\t-\t-\t"
              f"Google Benchmark, the reader without the screen; {real:.1f} ms of wall time")
        continue
    print(f"[in process] {what}, 100,000 keys made by gpg1\t{cpu:.1f} ms of CPU\tunder 50 ms\t"
          f"{'met' if cpu < 50 else 'MISSED'}\tGoogle Benchmark, the list's own code without the "
          f"screen; {real:.1f} ms of wall time on this machine as loaded")
PY
