#!/usr/bin/env bash
# Shows that a program waiting for a key uses no CPU to speak of: starts the terminal
# test program in tmux, lets it settle, and reports the CPU time it used over a few
# seconds of waiting (user + system, from /proc/PID/stat).
# Usage: scripts/bench-idle.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-5}
demo="$build/wx_tty_demo"
[ -x "$demo" ] || { echo "bench-idle: $demo is missing; build first" >&2; exit 1; }
command -v tmux > /dev/null || { echo "bench-idle: tmux is missing (scripts/deps.sh)" >&2; exit 1; }

hz=$(getconf CLK_TCK)
work=$(mktemp -d)
sockets=()
cleanup() {
  for s in "${sockets[@]}"; do tmux -L "$s" kill-server 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
printf 'set -g status off\nset -g escape-time 10\n' > "$work/tmux.conf"

# measure LABEL ARGS...: the test program's CPU time while it waits, started with ARGS.
measure() {
  local label=$1 socket="wx-idle-$$-${#sockets[@]}" pidfile="$work/pid-${#sockets[@]}"
  shift
  sockets+=("$socket")
  LC_ALL=C.UTF-8 tmux -u -L "$socket" -f "$work/tmux.conf" new-session -d -s idle -x 80 -y 25 \
    "$demo --pid $pidfile $*; sleep 60"
  for _ in $(seq 100); do [ -s "$pidfile" ] && break; sleep 0.05; done
  local pid
  pid=$(cat "$pidfile")
  sleep 1  # start-up and the first paint are not idle time
  local before after
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")  # utime + stime, in clock ticks
  sleep "$seconds"
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  echo "$label: $(( (after - before) * 1000 / hz )) ms CPU in ${seconds} s (clock tick $((1000 / hz)) ms)"
}

measure "waiting for a key" 
measure "polling for a key in 5 ms passes, presenting each pass" --poll 5
