#!/usr/bin/env bash
# Builds the group file reader's fuzz target with clang 16 (libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for a bounded time, 10
# seconds unless a number of seconds is given, starting from the GROUPS.DAT files in
# tests/groups/fuzz_seeds (written by the program itself). Exits non-zero when the
# fuzzer finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
dir=build-fuzz
CC=clang-16 CXX=clang++-16 cmake -S . -B "$dir" -DWX_FUZZ=ON -DWX_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" --target fuzz_group_file -j "$(nproc)"
# New inputs the fuzzer finds go to a corpus of its own; the seeds stay as they are.
corpus="$dir/fuzz-corpus-groups"
mkdir -p "$corpus"
"$dir/fuzz_group_file" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus" tests/groups/fuzz_seeds
