#!/usr/bin/env bash
# Installs what is missing, builds Wendax and wendax-pgp, prepares the demo environment
# (demo/run: keyrings, WENDAX.CFG, sample messages) and starts Wendax on a demo message.
# Usage: scripts/demo.sh [MESSAGE]   (default NETMAIL.MSG; see demo/run for the others)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/make-demo.sh build > build-demo.log 2>&1 || { cat build-demo.log; exit 1; }
run=$(pwd)/demo/run
cd "$run"
exec env WENDAX_HOME="$run" PGPPATH="$run/pgp" ../../build/wendax "${1:-NETMAIL.MSG}" FORCEMENU
