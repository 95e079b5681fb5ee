#!/usr/bin/env bash
# Sign message as the user meets it: the real wendax on an 80 x 25 pseudo-terminal, key S
# to "Press any key" (work file, PGP, merge back, the message synced and renamed), with the
# static PGP stand-in of bench/pgp_stand_in.cpp that hands back the work file (a hard
# link), against cp followed by sync -d of the same message; 10 KB, 10 and 50 MB netmails, whole
# processes in random turns, the files in a scratch directory in BUILD_DIR (on the disk),
# removed at the end.
# Usage: scripts/bench-sign.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
runs=${2:-7}
bench_build "$build" wendax wendax-pgp pgp_stand_in
work=$(mktemp -d -p "$(cd "$build" && pwd)")
trap 'rm -rf "$work"' EXIT
bench_demo "$work" "$build"
python3 scripts/bench_pty.py sign --build "$build" --demo "$work/run" --runs "$runs"
