#!/usr/bin/env bash
# The message viewer on a 50 MB netmail in UTF-8 (its CHRS kludge says so) beside the same
# netmail in code page 437: the real wendax on an 80 x 25 pseudo-terminal, key to the first
# page and key to the line counter (the whole file read), RUNS turns of each in random
# order. The messages lie in a scratch directory in BUILD_DIR and are removed.
# Usage: scripts/bench-viewer-charsets.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
runs=${2:-7}
bench_build "$build" wendax wendax-pgp
work=$(mktemp -d -p "$(cd "$build" && pwd)")
trap 'rm -rf "$work"' EXIT
bench_demo "$work" "$build"
python3 scripts/bench_pty.py charsets --build "$build" --demo "$work/run" --runs "$runs"
