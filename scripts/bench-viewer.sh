#!/usr/bin/env bash
# The message viewer on a 50 MB netmail: the real wendax on an 80 x 25 pseudo-terminal
# beside less on another, whole processes in random turns: key to the first screen
# (less: its start to its first screen), peak memory (VmHWM), Q to the main menu,
# Delete and Insert key to screen beside the same on a 200-line netmail, and the wait of
# Esc (Esc against Q). Medians and spreads of RUNS turns each; the messages lie in a
# scratch directory in BUILD_DIR and are removed.
# Usage: scripts/bench-viewer.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
runs=${2:-7}
command -v less > /dev/null || { echo "bench-viewer: less is needed" >&2; exit 1; }
bench_build "$build" wendax wendax-pgp
work=$(mktemp -d -p "$(cd "$build" && pwd)")
trap 'rm -rf "$work"' EXIT
bench_demo "$work" "$build"
python3 scripts/bench_pty.py viewer --build "$build" --demo "$work/run" --runs "$runs"
