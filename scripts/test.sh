#!/usr/bin/env bash
# Installs what is missing, builds Wendax twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer), runs every test of both builds, and fuzzes the keyring
# reader for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
for variant in build:OFF build-asan:ON; do
  dir=${variant%%:*}
  cmake -S . -B "$dir" -DWX_SANITIZE="${variant##*:}" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
# The keyring reader under libFuzzer, for a bounded time.
scripts/fuzz-keyring.sh 20
