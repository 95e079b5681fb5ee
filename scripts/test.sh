#!/usr/bin/env bash
# Installs what is missing, builds Wendax twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer), runs every test of both builds, and fuzzes the keyring
# reader and the message layout for a bounded time.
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
# The keyring reader and the message layout under libFuzzer, each for a bounded time.
scripts/fuzz.sh fuzz_read_keyring 20
scripts/fuzz.sh fuzz_message_layout 15
