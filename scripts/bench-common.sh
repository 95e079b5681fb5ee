# Shared by the scripts/bench-*.sh: the optimised build they measure, a scratch copy of the
# demo environment and the genuine benchmark keyring. Each benchmark prints table rows:
# what, figure, goal, verdict, what stood beside it, tab-separated. Sourced, not run.

# bench_build DIR TARGET...: configures DIR once (optimised, with the benchmarks) and
# builds the targets.
bench_build() {
  local dir=$1
  shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -DWX_BENCH=ON -DWX_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log" >&2; return 1; }
  fi
  cmake --build "$dir" -j6 --target "$@" > "$dir.configure.log" 2>&1 \
    || { tail -40 "$dir.configure.log" >&2; return 1; }
}

# bench_demo DIR BUILD: the demo environment in DIR/run, windows without the explosion
# effect (its delays are not what is measured).
bench_demo() {
  python3 demo/build_demo.py --pgp "$2/tools/pgp/wendax-pgp" --out "$1/run" > /dev/null
  sed -i 's/^EXPLODEWINDOWS=.*/EXPLODEWINDOWS=NO/' "$1/run/WENDAX.CFG"
}

# bench_ring BUILD: the path of the 1,000-key genuine keyring, made once per build
# directory (about half a minute on four cores).
bench_ring() {
  local ring="$1/bench-ring-1000.pgp"
  [ -s "$ring" ] || python3 scripts/make_bench_keyring.py "$ring" 1000 4
  echo "$ring"
}

