#!/usr/bin/env bash
# Installs what is missing, builds Wendax and wendax-pgp, prepares the demo environment
# (demo/run: keyrings, WENDAX.CFG, sample messages) and starts Wendax on a demo message.
# Usage: scripts/demo.sh [--modern] [MESSAGE]   (default NETMAIL.MSG; see demo/run for the
# others). --modern: as Demo Modern, whose Ed25519 key is in the GnuPG 2 home demo/run/gnupg
# (default message MODERN.MSG; MODERNEN.MSG is encrypted to that key).
set -euo pipefail
modern=
if [ "${1:-}" = --modern ]; then
  modern=yes
  shift
fi
cd "$(dirname "$0")/.."
scripts/deps.sh
# The build's progress lines show; all of it goes to build-demo.log.
echo "demo: building Wendax and wendax-pgp (a minute or two the first time; log in build-demo.log)"
set +o pipefail
scripts/make-demo.sh build 2>&1 | tee build-demo.log |
  awk '/^\[ *[0-9]+%\]/ { printf "\r%-79.79s", $0; fflush() } /^make-demo:/ { print "\n" $0 }'
status=${PIPESTATUS[0]}
set -o pipefail
echo
[ "$status" -eq 0 ] || { cat build-demo.log; exit 1; }
run=$(pwd)/demo/run
cd "$run"
if [ -z "$modern" ]; then
  exec env WENDAX_HOME="$run" PGPPATH="$run/pgp" ../../build/wendax "${1:-NETMAIL.MSG}" FORCEMENU
fi
[ -d "$run/modern" ] || { echo "demo: gpg (Debian package gnupg) is needed for --modern" >&2; exit 1; }
# The GnuPG home's agent (it caches the pass phrase) ends with the demo.
trap 'gpgconf --homedir "$run/gnupg" --kill all' EXIT
env WENDAX_HOME="$run" PGPPATH="$run/modern" ../../build/wendax "${1:-MODERN.MSG}" FORCEMENU
