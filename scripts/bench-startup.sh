#!/usr/bin/env bash
# Start-up time to the main menu: the real wendax on an 80 x 25 pseudo-terminal, started
# with FORCEMENU on the demo environment (EXPLODEWINDOWS NO), from the start of the
# process until "Wendax Menu" has been written; the median of several runs. Each run's
# process is ended and waited for; no terminal server is involved.
# Usage: scripts/bench-startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
runs=${2:-9}
bench_build "$build" wendax wendax-pgp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_demo "$work" "$build"
python3 scripts/bench_pty.py startup --build "$build" --demo "$work/run" --runs "$runs"
