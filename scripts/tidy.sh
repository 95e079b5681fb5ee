#!/usr/bin/env bash
# The naming convention (.clang-tidy: readability-identifier-naming; README, "Names") over
# every source of src/ and tools/ and the headers they include, through the compile
# database of a build directory, in parallel:
#   scripts/tidy.sh [BUILD_DIR]      (build/ unless given; configured when it has none)
# Exits non-zero and lists the names when any name breaks the convention.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
if [ ! -f "$dir/compile_commands.json" ]; then
  cmake -S . -B "$dir" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
fi
# The layer include roots (build/layers/) are made at configure time.
[ -d "$dir/layers" ] || cmake -S . -B "$dir" > /dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if run-clang-tidy -p "$dir" -j "${WX_JOBS:-$(nproc)}" -quiet "$PWD/src/" "$PWD/tools/" > "$log" 2>&1; then
  echo "tidy: every name follows the convention"
else
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E "(error|warning):" | sort -u
  echo "tidy: names above break the convention (README, \"Names\")" >&2
  exit 1
fi
