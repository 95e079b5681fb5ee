#!/usr/bin/env bash
# Makes OpenPGP version 4 keyrings with gpg1, of the shapes GnuPG 1.4 users keep:
# RSA with and without an encryption subkey, DSA with an Elgamal subkey (revoked), an
# expired key with two user IDs, a photo ID, 2048 and 3072 bits. Usage:
#   make_gpg1_keyrings.sh DIR   -> DIR/pubring.gpg, DIR/secring.gpg (and DIR/home, gpg1's)
# Fast key generation (--quick-random): these keys are for tests only.
set -euo pipefail
dir=$1
home="$dir/home"
mkdir -p "$home"
chmod 700 "$home"
gpg=(gpg1 --homedir "$home" --batch --no-tty --yes --quick-random)
"${gpg[@]}" --gen-key 2>/dev/null <<'PARAMS'
Key-Type: RSA
Key-Length: 2048
Subkey-Type: RSA
Subkey-Length: 2048
Name-Real: Rita Subkey
Name-Email: rita@example.org
Expire-Date: 0
%no-protection
%commit
Key-Type: RSA
Key-Length: 3072
Name-Real: Otto Primary
Name-Comment: signing only
Name-Email: otto@example.org
Expire-Date: 0
%no-protection
%commit
Key-Type: DSA
Key-Length: 1024
Subkey-Type: ELG-E
Subkey-Length: 1024
Name-Real: Dora Elgamal
Name-Email: dora@example.org
Expire-Date: 0
%no-protection
%commit
Key-Type: RSA
Key-Length: 1024
Name-Real: Old Expired
Creation-Date: 20100101T000000
Expire-Date: 1y
%no-protection
%commit
PARAMS
edit() { "${gpg[@]}" --command-fd 0 --edit-key "$1" >/dev/null 2>&1; }
printf 'revkey\ny\n0\n\ny\nsave\n' | edit 'Dora Elgamal'
printf 'adduid\nSecond Name\nsecond@example.org\n\nsave\n' | edit 'Old Expired'
# The smallest JPEG gpg1 takes as a photo ID.
printf '\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9' > "$dir/photo.jpg"
printf 'addphoto\n%s\ny\nsave\n' "$dir/photo.jpg" | edit 'Rita Subkey'
cp "$home/pubring.gpg" "$dir/pubring.gpg"
cp "$home/secring.gpg" "$dir/secring.gpg"
