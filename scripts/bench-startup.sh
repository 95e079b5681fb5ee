#!/usr/bin/env bash
# Start-up time to the main menu: the demo environment with EXPLODEWINDOWS NO, started
# with FORCEMENU in tmux; reports the wall time from the start until the menu shows, as
# the median of several runs (tmux's own polling adds a millisecond or two).
# Usage: scripts/bench-startup.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-9}
[ -x "$build/wendax" ] && [ -x "$build/tools/pgp/wendax-pgp" ] || { echo "build $build first" >&2; exit 1; }
work=$(mktemp -d)
sock=wxbench$$
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
python3 demo/build_demo.py --pgp "$build/tools/pgp/wendax-pgp" --out "$work/run" > /dev/null
sed -i 's/^EXPLODEWINDOWS=.*/EXPLODEWINDOWS=NO/' "$work/run/WENDAX.CFG"
# One timed start in a fresh tmux server; the command must show "Wendax Menu".
measure() {
  tmux -L "$sock" kill-server 2>/dev/null || true
  sock=wxbench$$-$RANDOM
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 "sleep 60"
  local start end
  start=$(date +%s%N)
  tmux -L "$sock" respawn-pane -k -t 0 "$1"
  until tmux -L "$sock" capture-pane -p -t 0 | grep -q "Wendax Menu"; do :; done
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
base=() times=()
for _ in $(seq "$runs"); do
  base+=($(measure "echo Wendax Menu; sleep 60"))
  times+=($(measure "cd $work/run && WENDAX_HOME=$work/run PGPPATH=$work/run/pgp $(pwd)/$build/wendax NETMAIL.MSG FORCEMENU"))
done
b=$(median "${base[@]}")
t=$(median "${times[@]}")
echo "start-up to the main menu: $((t - b)) ms (median $t ms in tmux, less $b ms that tmux takes to show a plain echo; goal under 50 ms)"
