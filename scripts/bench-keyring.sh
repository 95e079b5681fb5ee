#!/usr/bin/env bash
# The keyring viewer as a user meets it, against what a user types (scripts/bench_rings.py):
# the whole wendax on a pseudo-terminal, key to its first screen and to the count of keys,
# against `gpg -k | less` to its first screen and `gpg --list-keys` whole (gpg1's too on
# the rings), on rings of distinct keys grown by export and import (made by gpg 2 into a
# keybox, and RSA keys imported by gpg1 into a pubring.gpg: scripts/make_bench_homes.py,
# kept in BUILD_DIR/bench-homes) of 1,000, 10,000 and 100,000 keys, on the Debian keyring
# (debian-keyring) as a ring and imported into a fresh GnuPG 2 home. On the 100,000-key
# rings and the Debian ones also the sorts, End and a search, key to screen. Last a setup
# of both kinds at 100,000 + 100,000 keys: the 100,000-key pubring.gpg as the PGP 2.x ring
# of the PGP directory, beside the 100,000-key keybox.
# Usage: scripts/bench-keyring.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/bench-common.sh
build=${1:-build-bench}
runs=${2:-5}
debian=/usr/share/keyrings/debian-keyring.gpg
for tool in gpg gpg1 gpgconf less; do
  command -v "$tool" > /dev/null || { echo "bench-keyring: $tool is needed (scripts/deps.sh)" >&2; exit 1; }
done
[ -s "$debian" ] || { echo "bench-keyring: $debian is needed (package debian-keyring)" >&2; exit 1; }
bench_build "$build" wendax wendax-pgp
homes="$build/bench-homes"
python3 scripts/make_bench_homes.py "$homes" --sizes 1000,10000,100000
work=$(mktemp -d -p "$(cd "$build" && pwd)" bench-keyring-XXXXXX)
trap 'rm -rf "$work"' EXIT
# The Debian keys imported into a fresh GnuPG 2 home, once per build directory.
if [ ! -s "$homes/debian.kbx" ]; then
  mkdir -m 700 "$work/debian-home"
  start=$(date +%s)
  gpg --homedir "$work/debian-home" --batch --no-tty --import "$debian" > /dev/null 2>&1 || true
  gpgconf --homedir "$work/debian-home" --kill all > /dev/null 2>&1 || true
  cp "$work/debian-home/pubring.kbx" "$homes/debian.kbx.tmp"
  mv "$homes/debian.kbx.tmp" "$homes/debian.kbx"
  echo "the Debian keyring imported by gpg into a fresh home: $(($(date +%s) - start)) s" >> "$homes/made.txt"
fi
bench_demo "$work" "$build"
mkdir "$work/homes"
rings=()
for n in 1000 10000 100000; do
  rings+=("gpg 2 keybox of distinct keys, imported=$homes/gpg2-$n.kbx"
          "pubring.gpg of distinct RSA keys, imported by gpg1=$homes/gpg1-$n.gpg")
done
rings+=("Debian keyring, as shipped=$debian" "Debian keys imported into a GnuPG 2 home=$homes/debian.kbx")
python3 scripts/bench_rings.py --build "$build" --demo "$work/run" --scratch "$work/homes" \
  --runs "$runs" --rings "${rings[@]}" \
  --both-kinds "both kinds: the gpg1 pubring.gpg of distinct RSA keys as the PGP 2.x ring, beside the gpg 2 keybox of distinct keys" \
    "$homes/gpg1-100000.gpg" "$homes/gpg2-100000.kbx" \
  --keys-on "gpg 2 keybox of distinct keys, imported|pubring.gpg of distinct RSA keys, imported by gpg1|Debian keyring, as shipped|Debian keys imported into a GnuPG 2 home|both kinds: the gpg1 pubring.gpg of distinct RSA keys as the PGP 2.x ring, beside the gpg 2 keybox of distinct keys" \
  ${WX_BENCH_RINGS_ARGS:-}
