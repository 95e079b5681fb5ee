#!/usr/bin/env bash
# Installs a built tree as a user or a packager would and checks the result:
#   scripts/test-install.sh BUILD_DIR
# - cmake --install into a scratch prefix: the files are there, `wendax -h` and
#   `wendax-pgp --help` run from it, and the program directory is the one the rules give
#   (WENDAX_HOME, a portable copy with WENDAX.CFG beside it, else $XDG_CONFIG_HOME/wendax);
# - the installed wendax, started on a message in tmux without WENDAX_HOME, makes nothing
#   in the program directory or the home directory when nothing is written;
# - the man pages (gzip'd) are clean for groff -ww (and man --warnings where man is
#   installed);
# - a packager's build (-DBUILD_TESTING=OFF, so without GoogleTest or Google Benchmark),
#   packed by cpack -G DEB, builds the programs only; the package depends on gnupg,
#   libtermkey1, libunibilium4 and libvterm0 and recommends gnupg1, lintian finds neither
#   an error nor a warning in it (pedantic), and its programs run from a scratch root it
#   is unpacked into;
# - a user with only a GnuPG 2 home and no PGPPATH signs through the installed programs,
#   and through those of the package unpacked (scripts/test-gnupg-home.sh);
# - the Debian source package: dpkg-buildpackage -us -uc -b on a copy of the sources
#   (the tests run in its own test step) makes the same two programs, built with the
#   fortify flags, and lintian --pedantic finds no tag at all, info included, but those
#   debian/wendax.lintian-overrides explains.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:?usage: scripts/test-install.sh BUILD_DIR}" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wx-install.XXXXXX")
tmux_socket="$scratch/tmux.sock"
cleanup() {
  tmux -S "$tmux_socket" kill-server 2> /dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "test-install: $*" >&2; exit 1; }
expect_line() {  # expect_line TEXT OUTPUT WHAT
  grep -qxF -- "$1" <<< "$2" || { printf '%s\n' "$2" >&2; fail "$3: no line \"$1\""; }
}

# Runs a command as an installed program is run: no WENDAX_HOME, a home of its own.
as_user() {
  env -u WENDAX_HOME HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/xdg" "$@"
}
mkdir -p "$scratch/home"

echo "== cmake --install into a scratch prefix"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" > "$scratch/install.log"
for f in bin/wendax bin/wendax-pgp share/wendax/WENDAX.CFG share/wendax/config.txt \
         share/man/man1/wendax.1.gz share/man/man1/wendax-pgp.1.gz share/doc/wendax/README.md \
         share/doc/wendax/copyright share/doc/wendax/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ ! -f doc/WENDAX.DOC ] || [ -f "$prefix/share/wendax/WENDAX.DOC" ] || fail "WENDAX.DOC not installed"

usage=$(as_user "$prefix/bin/wendax" -h)
expect_line "Usage:  wendax MESSAGEFILE [FORCEMENU]   work on a message" "$usage" "wendax -h"
expect_line "Program directory: $scratch/xdg/wendax/ (not made yet)" "$usage" "wendax -h"
[ ! -e "$scratch/xdg" ] || fail "wendax -h made $scratch/xdg"
pgp_help=$(as_user "$prefix/bin/wendax-pgp" --help)
expect_line "   0  success" "$pgp_help" "wendax-pgp --help"

usage=$(as_user env XDG_CONFIG_HOME= "$prefix/bin/wendax" -h)
expect_line "Program directory: $scratch/home/.config/wendax/ (not made yet)" "$usage" "no XDG_CONFIG_HOME"
mkdir "$scratch/own"
usage=$(as_user env WENDAX_HOME="$scratch/own" "$prefix/bin/wendax" -h)
expect_line "Program directory: $scratch/own/" "$usage" "WENDAX_HOME"
# A portable install: the executable with WENDAX.CFG beside it keeps everything there.
mkdir "$scratch/portable"
cp "$prefix/bin/wendax" "$prefix/share/wendax/WENDAX.CFG" "$scratch/portable/"
usage=$(as_user "$scratch/portable/wendax" -h)
expect_line "Program directory: $scratch/portable/" "$usage" "portable install"

echo "== the installed wendax on a message, in tmux"
if command -v tmux > /dev/null; then
  mkdir -p "$scratch/pgp" "$scratch/work"
  ln -s "$prefix/bin/wendax-pgp" "$scratch/pgp/pgp"
  printf 'MyName = "Install Test"\r\n' > "$scratch/pgp/config.txt"
  printf 'Hello,\r\n\r\nthis is a test.\r\n\r\n--- Editor 1.0\r\n * Origin: Test (2:2/2)\r\n' \
    > "$scratch/work/MESSAGE.TXT"
  tmux -S "$tmux_socket" -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$scratch/work' && env -u WENDAX_HOME HOME='$scratch/home' XDG_CONFIG_HOME='$scratch/xdg' \
     PGPPATH='$scratch/pgp' TERM=xterm '$prefix/bin/wendax' MESSAGE.TXT FORCEMENU; \
     echo \$? > '$scratch/exit'; sleep 60"
  tmux -S "$tmux_socket" set-option -g status off > /dev/null
  tmux -S "$tmux_socket" set-option -sg escape-time 10 > /dev/null
  for _ in $(seq 200); do
    tmux -S "$tmux_socket" capture-pane -p | grep -q "Wendax Menu" && break
    sleep 0.1
  done
  tmux -S "$tmux_socket" capture-pane -p | grep -q "Wendax Menu" ||
    { tmux -S "$tmux_socket" capture-pane -p >&2; fail "the main menu did not come up"; }
  tmux -S "$tmux_socket" send-keys q
  for _ in $(seq 200); do [ -s "$scratch/exit" ] && break; sleep 0.1; done
  [ "$(cat "$scratch/exit" 2> /dev/null)" = 0 ] || fail "wendax did not end with 0 after Q"
  tmux -S "$tmux_socket" kill-server 2> /dev/null || true
  [ ! -e "$scratch/xdg" ] || fail "a run that wrote nothing made $scratch/xdg"
  [ -z "$(ls -A "$scratch/home")" ] || fail "a run that wrote nothing made files in the home"
else
  echo "(tmux is not installed: skipped)"
fi

echo "== man pages"
for page in "$prefix"/share/man/man1/*.1.gz; do
  warnings=$(zcat "$page" | groff -ww -man -z 2>&1)
  [ -z "$warnings" ] || { echo "$warnings" >&2; fail "groff warns about $page"; }
  if command -v man > /dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)
    [ -z "$warnings" ] || { echo "$warnings" >&2; fail "man warns about $page"; }
  fi
done

echo "== a packager's build: BUILD_TESTING=OFF, cpack -G DEB, lintian"
packager="$scratch/packager"
cmake -S . -B "$packager" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF > "$scratch/packager.log" 2>&1 ||
  { cat "$scratch/packager.log" >&2; fail "the packager's configuration failed"; }
! grep -q "^GTest_DIR\|^benchmark_DIR" "$packager/CMakeCache.txt" ||
  fail "BUILD_TESTING=OFF still looks for GoogleTest or Google Benchmark"
started=$(date +%s)
(cd "$packager" && cpack -G DEB -B "$scratch/package" > "$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
echo "cpack built and packed the programs in $(( $(date +%s) - started )) s (goal: under a minute)"
built=$(find "$packager" -maxdepth 3 -type f -perm -u+x -newer "$packager/CMakeCache.txt" \
          ! -name '*.so' ! -path '*/CMakeFiles/*' -printf '%f\n' | sort | tr '\n' ' ')
[ "$built" = "wendax wendax-pgp " ] || fail "the packager's build made more than the programs: $built"
debs=("$scratch"/package/wendax_*.deb)
[ -f "${debs[0]}" ] || fail "no .deb made"
deb=${debs[0]}
depends=$(dpkg-deb -f "$deb" Depends)
names=" $(sed -e 's/([^)]*)//g' -e 's/[,|]/ /g' -e 's/  */ /g' <<< "$depends") "
for p in gnupg libtermkey1 libunibilium4 libvterm0 libgcrypt20 libc6 libstdc++6; do
  [[ "$names" == *" $p "* ]] || fail "the package does not depend on $p: $depends"
done
# gpg1 serves PGP 2.x keyrings only: recommended, and named when it is missing.
[[ "$names" != *" gnupg1 "* ]] || fail "the package depends on gnupg1: $depends"
[ "$(dpkg-deb -f "$deb" Recommends)" = gnupg1 ] || fail "the package does not recommend gnupg1"
# Every dependency is a package that this Debian has (and here is installed).
for p in $names; do
  dpkg-query -W -f='${Status}' "$p" 2> /dev/null | grep -q "install ok installed" ||
    fail "dependency $p is not an installed package"
done
[[ "$(dpkg-deb -f "$deb" Maintainer)" == *"<"*"@"*">" ]] || fail "the Maintainer has no e-mail address"
if command -v lintian > /dev/null; then
  lintian --pedantic --fail-on error,warning "$deb" > "$scratch/lintian.log" 2>&1 ||
    { cat "$scratch/lintian.log" >&2; fail "lintian finds errors or warnings in $(basename "$deb")"; }
  echo "lintian --pedantic: no error, no warning"
else
  echo "(lintian is not installed: skipped)"
fi
dpkg-deb -x "$deb" "$scratch/root"
for f in usr/bin/wendax usr/bin/wendax-pgp usr/share/wendax/WENDAX.CFG usr/share/man/man1/wendax.1.gz \
         usr/share/doc/wendax/copyright usr/share/doc/wendax/changelog.gz; do
  [ -f "$scratch/root/$f" ] || fail "not in the package: $f"
done
usage=$(as_user "$scratch/root/usr/bin/wendax" -h)
expect_line "Program directory: $scratch/xdg/wendax/ (not made yet)" "$usage" "packaged wendax -h"
pgp_help=$(as_user "$scratch/root/usr/bin/wendax-pgp" --help)
expect_line "   0  success" "$pgp_help" "packaged wendax-pgp --help"
[ ! -e "$scratch/xdg" ] || fail "the packaged wendax -h made $scratch/xdg"

echo "== a user with only ~/.gnupg: the installed programs, and the package's"
if command -v tmux > /dev/null && command -v gpg > /dev/null; then
  scripts/test-gnupg-home.sh "$prefix/bin/wendax"
  scripts/test-gnupg-home.sh "$scratch/root/usr/bin/wendax"
else
  echo "(tmux or gpg is not installed: skipped)"
fi

echo "== the Debian source package: dpkg-buildpackage -us -uc -b, lintian"
source_copy="$scratch/dpkg/wendax"
mkdir -p "$source_copy"
tar --exclude='./build*' --exclude=./.git --exclude=./demo/run --exclude='./obj-*' -cf - . |
  tar -C "$source_copy" -xf -
started=$(date +%s)
(cd "$source_copy" && DEB_BUILD_OPTIONS="parallel=${WX_JOBS:-$(nproc)}" dpkg-buildpackage -us -uc -b \
   > "$scratch/dpkg.log" 2>&1) || { tail -100 "$scratch/dpkg.log" >&2; fail "dpkg-buildpackage failed"; }
echo "dpkg-buildpackage built, tested and packed in $(( $(date +%s) - started )) s"
grep -q "tests passed" "$scratch/dpkg.log" || fail "dpkg-buildpackage ran no tests"
dpkg_deb="$scratch/dpkg/wendax_$(dpkg-parsechangelog -l debian/changelog -S Version)_$(dpkg --print-architecture).deb"
[ -f "$dpkg_deb" ] || fail "dpkg-buildpackage made no $(basename "$dpkg_deb")"
programs=$(dpkg-deb -c "$dpkg_deb" | awk '$6 ~ /^\.\/usr\/bin\/./ { sub(".*/", "", $6); print $6 }' | sort | tr '\n' ' ')
[ "$programs" = "wendax wendax-pgp " ] || fail "the Debian package holds other programs: $programs"
[ "$(dpkg-deb -f "$dpkg_deb" Recommends)" = gnupg1 ] || fail "the Debian package does not recommend gnupg1"
[[ "$(dpkg-deb -f "$dpkg_deb" Depends)" == "gnupg, "* ]] || fail "the Debian package does not depend on gnupg"
# Fortified: wendax-pgp's sources were compiled with _FORTIFY_SOURCE.
commands=$(find "$source_copy" -maxdepth 2 -name compile_commands.json -path '*/obj-*')
[ -n "$commands" ] || fail "no compile_commands.json in the package build"
python3 - "$commands" << 'PY' || fail "wendax-pgp was not compiled with the fortify flags"
import json, sys
lines = [c["command"] for c in json.load(open(sys.argv[1])) if "/tools/pgp/" in c["file"]]
sys.exit(0 if lines and all("-D_FORTIFY_SOURCE=2" in l for l in lines) else 1)
PY
if command -v lintian > /dev/null; then
  changes=("$scratch"/dpkg/wendax_*.changes)
  lintian --pedantic --info --fail-on error,warning,info,pedantic "${changes[0]}" \
    > "$scratch/lintian-dpkg.log" 2>&1 ||
    { cat "$scratch/lintian-dpkg.log" >&2; fail "lintian finds tags in the dpkg-buildpackage result"; }
  grep -v "running with root privileges" "$scratch/lintian-dpkg.log" || true
  echo "lintian --pedantic --info on the dpkg-buildpackage result: no tag"
else
  echo "(lintian is not installed: skipped)"
fi

echo "test-install: all passed ($(basename "$deb"), $(basename "$dpkg_deb"))"
