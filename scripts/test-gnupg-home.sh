#!/usr/bin/env bash
# A user of today with nothing set up: a fake HOME holding only a GnuPG 2 home made by gpg
# (two Ed25519 keys with a pass phrase, gpg.conf's default-key naming the second), no
# PGPPATH, no PGP directory, no WENDAX.CFG. wendax runs in an 80 x 24 tmux window on a
# netmail, says which home it uses, signs the message (the pass phrase typed on PGP's
# screen), and gpg verifies the signature as the default key's.
#
#   scripts/test-gnupg-home.sh WENDAX [DIR]
#
# WENDAX is the program to run; wendax-pgp must be beside it, or in DIR, which is then put
# in front of PATH (a build tree keeps it in tools/pgp/). Exit 77 when tmux or gpg is missing.
set -euo pipefail

wendax=$(readlink -f "$1")
extra=${2:-}
for tool in tmux gpg gpgconf; do
  command -v "$tool" > /dev/null || { echo "test-gnupg-home: $tool is not installed"; exit 77; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/wx-home-XXXXXX")
user=$scratch/home
home=$user/.gnupg
sock=wx-home-$$
pass='ann new pass phrase'
cleanup() {
  tmux -L "$sock" kill-server 2> /dev/null || true
  gpgconf --homedir "$home" --kill all 2> /dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$user" && chmod 700 "$user"
mkdir -m 700 "$home"

g() { LC_ALL=C gpg --homedir "$home" --batch --no-tty --pinentry-mode loopback "$@"; }
g --passphrase 'old one' --quick-gen-key 'Ann Old <old@example.org>' ed25519 sign never 2> /dev/null
g --passphrase "$pass" --quick-gen-key 'Ann New <ann@example.org>' ed25519 sign never 2> /dev/null
default=$(g --with-colons --list-secret-keys ann@example.org 2> /dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
[ -n "$default" ] || { echo "FAIL: gpg made no key"; exit 1; }
echo "default-key $default" > "$home/gpg.conf"
gpgconf --homedir "$home" --kill all  # the pass phrases given at generation are not cached anyway

msg=$user/NETMAIL.MSG
printf '\001MSGID: 2:240/5 6a01c3e2\r\nTo: Joe Sysop, 2:240/1\r\n \r\nHello Joe,\r\n\r\nsigned by the key gpg.conf names.\r\n\r\nAnn\r\n--- GoldED+ 1.1.5\r\n * Origin: Ann'"'"'s Point (2:240/5)\r\n' > "$msg"

path=/usr/bin:/bin
[ -n "$extra" ] && path=$(readlink -f "$extra"):$path
run="cd '$user' && env -u PGPPATH -u GNUPGHOME -u WENDAX_HOME -u XDG_CONFIG_HOME HOME='$user' PATH='$path' TERM=xterm LANG=C.UTF-8 '$wendax' NETMAIL.MSG FORCEMENU; echo EXIT=\$?; sleep 60"
tmux -L "$sock" -f /dev/null new-session -d -s wx -x 80 -y 24 "$run"
tmux -L "$sock" set-option -g status off > /dev/null
tmux -L "$sock" set-option -sg escape-time 10 > /dev/null

screen() { tmux -L "$sock" capture-pane -p -t wx; }
wait_for() {
  for _ in $(seq 1 300); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "FAIL: '$1' never shown"
  screen
  exit 1
}

wait_for "Wendax Menu"
wait_for "Using GnuPG home ${home:0:20}"  # the menu covers the rest of the line
tmux -L "$sock" send-keys -t wx s
wait_for "Enter pass phrase:"
tmux -L "$sock" send-keys -t wx -l "$pass"
tmux -L "$sock" send-keys -t wx Enter
wait_for "Press any key"
tmux -L "$sock" send-keys -t wx Enter
wait_for "Wendax Menu"
tmux -L "$sock" send-keys -t wx q
wait_for "EXIT=0"

# The armored part of the message, verified by gpg on its own.
sed -n '/^-----BEGIN PGP MESSAGE-----/,/^-----END PGP MESSAGE-----/p' "$msg" | tr -d '\r' > "$scratch/signed.asc"
[ -s "$scratch/signed.asc" ] || { echo "FAIL: the message was not signed"; cat -v "$msg"; exit 1; }
status=$(g --status-fd 1 -o "$scratch/plain" --decrypt "$scratch/signed.asc" 2> /dev/null || true)
signer=$(echo "$status" | awk '$2 == "VALIDSIG" { print $NF }')
if [ "$signer" != "$default" ]; then
  echo "FAIL: signed by '${signer:-nobody}', the default key is $default"
  echo "$status"
  exit 1
fi
grep -q "signed by the key gpg.conf names." "$scratch/plain"
echo "ok: wendax with only ~/.gnupg signed as the default key $default"
