#!/usr/bin/env bash
# The message operations with the real wendax-pgp, as a user meets them: Sign, ClearSign,
# Encrypt, Sign & Encrypt, Check signature and Decrypt on netmails of 10 KB, 1 MB and
# 10 MB, the whole wendax on an 80 x 25 pseudo-terminal from the key to the result on the
# screen, against gpg (a GnuPG 2 home) and gpg1 (a PGP 2.x keyring) alone with the options
# wendax-pgp gives them, followed by sync -d on the output (scripts/bench_ops.py), in
# homes of 1,000 and 100,000 distinct keys imported the way real homes grow
# (scripts/make_bench_homes.py: made once, about 15 minutes on six cores, and kept in
# BUILD_DIR/bench-homes). Goal: at most 2 ms + 5 % of gpg's own time over gpg.
# Usage: scripts/bench-ops.sh [BUILD_DIR] [RUNS] [RUNS_AT_100000_KEYS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
runs=${2:-5}
runs_large=${3:-3}
for tool in gpg gpg1 gpgconf sync; do
  command -v "$tool" > /dev/null || { echo "bench-ops: $tool is needed (scripts/deps.sh)" >&2; exit 1; }
done
bench_build "$build" wendax wendax-pgp
homes="$build/bench-homes"
python3 scripts/make_bench_homes.py "$homes" --sizes 1000,10000,100000
work=$(mktemp -d -p "$(cd "$build" && pwd)" bench-ops-XXXXXX)
cleanup() {
  for h in "$work"/scratch/*/gnupg "$work"/run/gnupg; do
    [ -d "$h" ] && gpgconf --homedir "$h" --kill all > /dev/null 2>&1
  done
  rm -rf "$work"
}
trap cleanup EXIT
python3 demo/build_demo.py --pgp "$build/tools/pgp/wendax-pgp" --out "$work/run" --modern > /dev/null
sed -i 's/^EXPLODEWINDOWS=.*/EXPLODEWINDOWS=NO/' "$work/run/WENDAX.CFG"
mkdir "$work/scratch"
python3 scripts/bench_ops.py --build "$build" --demo "$work/run" --homes "$homes" \
  --scratch "$work/scratch" --runs "$runs" --runs-large "$runs_large" \
  --calls "$build/bench-ops-calls.txt" ${WX_BENCH_OPS_ARGS:-}
