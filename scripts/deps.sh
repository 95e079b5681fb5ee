#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
set -euo pipefail
packages=(build-essential cmake pkg-config libtermkey-dev libunibilium-dev libvterm-dev nettle-dev libgtest-dev
          libgmock-dev libbenchmark-dev googletest tmux gnupg1 pgpdump python3 clang clang-16
          libclang-rt-16-dev dpkg-dev debhelper groff-base libgcrypt20-dev lintian locales clang-tidy
          gnupg sq  # GnuPG 2 for keyboxes; sq judges what it makes in the tests
          nano  # nano: the demo's EDITOR
          debian-keyring)  # real keys no one here made, for the tests and the keyring benchmark
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq "${missing[@]}"
