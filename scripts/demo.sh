#!/usr/bin/env bash
# Installs what is missing, builds Wendax and wendax-pgp, prepares the demo environment
# (demo/run: keyrings, WENDAX.CFG, sample messages) and starts Wendax on a demo message.
# Usage: scripts/demo.sh [MESSAGE]   (default NETMAIL.MSG; see demo/run for the others)
set -euo pipefail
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
exec env WENDAX_HOME="$run" PGPPATH="$run/pgp" ../../build/wendax "${1:-NETMAIL.MSG}" FORCEMENU
