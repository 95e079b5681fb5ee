#!/usr/bin/env bash
# CPU time and wake-ups of the real wendax while it waits for a key, on an 80 x 25
# pseudo-terminal: the main menu, the keyring viewer, a box (the viewer's help), a child
# program (the shell of Alt-J) and the start-up countdown, 10 s each (utime + stime from
# /proc/PID/stat, voluntary context switches from /proc/PID/status).
# Usage: scripts/bench-idle.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
seconds=${2:-10}
bench_build "$build" wendax wendax-pgp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_demo "$work" "$build"
python3 scripts/bench_pty.py idle --build "$build" --demo "$work/run" --seconds "$seconds"
