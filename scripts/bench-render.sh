#!/usr/bin/env bash
# Bytes the real wendax writes to its terminal for one key, on an 80 x 25 pseudo-terminal
# with the 1,000-key genuine keyring: the main menu's bar, the keyring viewer's bar within
# the page, and Down and Up where the list scrolls. Measured as an xterm and as inside
# tmux (where runs of blanks cannot be erased and are written, and erased or scrolled-in
# cells take the default colours: its terminfo entry names neither ech nor bce).
# Usage: scripts/bench-render.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
bench_build "$build" wendax wendax-pgp
ring=$(bench_ring "$build")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_demo "$work" "$build"
WX_BENCH_TERMINAL=xterm python3 scripts/bench_pty.py bytes --build "$build" --demo "$work/run" \
  --ring "$ring"
WX_BENCH_TERMINAL=tmux \
  python3 scripts/bench_pty.py bytes --build "$build" --demo "$work/run" --ring "$ring" \
  | grep -v "first paint"
