#!/usr/bin/env bash
# Builds Wendax and wendax-pgp, then (re)creates the demo folder demo/run: a PGPPATH with
# demo keyrings and a pgp link to wendax-pgp, WENDAX.CFG, and sample FidoNet messages.
# Usage: scripts/make-demo.sh [build-dir]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
command -v gpg1 >/dev/null || { echo "make-demo: gpg1 is missing; run scripts/deps.sh" >&2; exit 1; }
cmake -S . -B "$build" > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target wendax-pgp
cmake --build "$build" -j "$(nproc)" --target wendax || echo "make-demo: wendax did not build; the demo folder is made all the same" >&2
modern=
command -v gpg >/dev/null && modern=--modern
python3 demo/build_demo.py --pgp "$build/tools/pgp/wendax-pgp" --out demo/run $modern
run=$(pwd)/demo/run
cat <<MSG
Demo ready in $run:
  pgp/          PGPPATH: pubring.pgp, secring.pgp (Demo User's secret key), config.txt, pgp -> wendax-pgp
  WENDAX.CFG    the demo configuration
  *.MSG         NETMAIL, ECHO, SIGNED (clear-signed by Joe), ENCRYPTED (to Demo User), KEYBLOCK
  gnupg/        a GnuPG 2 home: Demo Modern's Ed25519/Cv25519 key (pass phrase "modern demo"), Sysop Jane
  modern/       PGPPATH for Demo Modern: config.txt (PubRing = gnupg/pubring.kbx), pgp -> wendax-pgp,
                pubring.pgp (the old-timers' PGP 2.x keys, used together with the keybox)
  MODERN.MSG    netmail to Demo Modern; MODERNEN.MSG signed by Jane and encrypted to Demo Modern
Run it with:
  cd $run && WENDAX_HOME=$run PGPPATH=$run/pgp $(pwd)/$build/wendax NETMAIL.MSG FORCEMENU
or, as the user of today (bash scripts/demo.sh --modern):
  cd $run && WENDAX_HOME=$run PGPPATH=$run/modern $(pwd)/$build/wendax MODERN.MSG FORCEMENU
MSG
