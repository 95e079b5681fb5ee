#!/usr/bin/env bash
# The group file reader's fuzz target for a bounded time (10 seconds unless a number of
# seconds is given), from the GROUPS.DAT files in tests/groups/fuzz_seeds; see
# scripts/fuzz.sh.
exec "$(dirname "$0")/fuzz.sh" fuzz_group_file "${1:-10}"
