#!/usr/bin/env bash
# Installs what is missing, checks that no include runs against the layers and that every
# name follows the convention (clang-tidy), builds Wendax twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer), runs every test of both builds, fuzzes the keyring reader,
# the group file reader and the message layout for a bounded time, and builds the programs once more as a Release, which is installed
# into a scratch prefix; a packager's build (BUILD_TESTING=OFF) is packed as a .deb and
# checked by lintian (scripts/test-install.sh). Every compiler warning is an error in these
# builds.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# The layers: no include runs upward or sideways, no folders include one another.
scripts/include-graph.py
jobs=$(nproc)
for variant in build:OFF build-asan:ON; do
  dir=${variant%%:*}
  cmake -S . -B "$dir" -DWX_WERROR=ON -DWX_SANITIZE="${variant##*:}" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
  cmake --build "$dir" -j "$jobs"
  # Every test counts the first time: a second try would hide a fault that shows only
  # under load (a leftover file of a race is one).
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
done
# The naming convention over src/ and tools/ (clang-tidy, through build/'s compile database).
scripts/tidy.sh build
# The keyring reader, the group file reader, the message layout and the WENDAX.CFG
# reader under libFuzzer, each for a bounded time.
scripts/fuzz.sh fuzz_read_keyring 20
scripts/fuzz.sh fuzz_group_file 10
scripts/fuzz.sh fuzz_message_layout 15
scripts/fuzz.sh fuzz_wendax_cfg 10
# Release (what a packager builds), every target so that no warning of the optimiser
# comes back unseen; the programs are installed, packaged and run.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DWX_WERROR=ON \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON > build-release.configure.log 2>&1 || { cat build-release.configure.log; exit 1; }
cmake --build build-release -j "$jobs"
scripts/test-install.sh build-release
