#!/usr/bin/env bash
# The keyring reader's fuzz target for a bounded time (20 seconds unless a number of
# seconds is given); see scripts/fuzz.sh.
exec "$(dirname "$0")/fuzz.sh" fuzz_read_keyring "${1:-20}"
