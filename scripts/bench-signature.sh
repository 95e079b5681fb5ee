#!/usr/bin/env bash
# The signature's line of the start screen: the real wendax on a pseudo-terminal with a
# clear-signed 10 KB message, start-up to the main menu with SIGNATURESTATUS YES and NO,
# and start-up to the line on the screen on a PGP 2.x ring of 1,000 genuine keys and on a
# GnuPG 2 home of 1,000 distinct keys (scripts/make_bench_homes.py). The rings are made
# once and kept in BUILD_DIR.
# Usage: scripts/bench-signature.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
runs=${2:-9}
for tool in gpg gpg1 gpgconf; do
  command -v "$tool" > /dev/null || { echo "bench-signature: $tool is needed (scripts/deps.sh)" >&2; exit 1; }
done
bench_build "$build" wendax wendax-pgp
ring=$(bench_ring "$build")
homes="$build/bench-homes"
python3 scripts/make_bench_homes.py "$homes" --sizes 1000,10000,100000
work=$(mktemp -d "$PWD/$build/bench-signature-XXXXXX")
trap 'rm -rf "$work"' EXIT
bench_demo "$work" "$build"
mkdir "$work/scratch"
python3 scripts/bench_signature.py --build "$build" --demo "$work/run" --pgp2-ring "$(realpath "$ring")" \
  --kbx "$(realpath "$homes/gpg2-1000.kbx")" --scratch "$work/scratch" --runs "$runs"
