#!/usr/bin/env bash
# The 1,000-key genuine keyring (real RSA keys, self-signed, varied user IDs and sizes):
# wendax opening its viewer and a whole wendax run on a pseudo-terminal, beside gpg1
# --list-keys and pgpdump on the same file, each a whole process, medians of 5 runs.
# Usage: scripts/bench-keyring.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
runs=${2:-5}
command -v gpg1 > /dev/null && command -v pgpdump > /dev/null \
  || { echo "bench-keyring: gpg1 and pgpdump are needed (scripts/deps.sh)" >&2; exit 1; }
bench_build "$build" wendax wendax-pgp
ring=$(bench_ring "$build")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench_demo "$work" "$build"
python3 scripts/bench_pty.py keyring --build "$build" --demo "$work/run" --ring "$ring" --runs "$runs"
