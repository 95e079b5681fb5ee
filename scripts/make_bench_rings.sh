#!/usr/bin/env bash
# The keyrings of the keyring benchmark, made by gpg1 and by gpg 2 themselves, once per
# build directory (about a minute and a half; kept for the next run):
#   DIR/gpg1-N.gpg   100 keys made by gpg1 (RSA 2048 with an RSA 2048 subkey, as gpg1
#                    makes them by default), the file repeated to N keys
#   DIR/gpg2-N.kbx   1,000 keys made by gpg 2 (Ed25519 with a Cv25519 subkey, its default
#                    today) in its keybox; the key blobs repeated to N keys
# for N = 1000, 10000 and 100000. gpg1 makes its keys with --quick-random: they are for
# measuring only. Usage: scripts/make_bench_rings.sh DIR
set -euo pipefail
out=${1:?usage: scripts/make_bench_rings.sh DIR}
mkdir -p "$out"
[ -s "$out/gpg1-100000.gpg" ] && [ -s "$out/gpg2-100000.kbx" ] && exit 0
work=$(mktemp -d "$out/make-XXXXXX")
cleanup() {
  gpgconf --homedir "$work/gpg2" --kill all > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/gpg1" "$work/gpg2"

params() {  # params COUNT KIND
  python3 - "$1" "$2" <<'PY'
import random, sys
n, kind = int(sys.argv[1]), sys.argv[2]
rnd = random.Random(kind)
first = ["Anna", "Bernd", "Carla", "Dieter", "Eva", "Frank", "Gisela", "Hans", "Ines", "Jan",
         "Karin", "Lars", "Maria", "Nils", "Olga", "Paul", "Rita", "Sven", "Tina", "Uwe"]
last = ["Becker", "Fischer", "Hoffmann", "Koch", "Meyer", "Neumann", "Richter", "Schmidt",
        "Wagner", "Weber", "Zimmermann", "Lange", "Krause", "Vogel", "Jung", "Otto"]
for i in range(n):
    f, l = rnd.choice(first), rnd.choice(last)
    if kind == "gpg1":
        print("Key-Type: RSA\nKey-Length: 2048\nSubkey-Type: RSA\nSubkey-Length: 2048")
    else:
        print("Key-Type: eddsa\nKey-Curve: ed25519\nSubkey-Type: ecdh\nSubkey-Curve: cv25519")
    print(f"Name-Real: {f} {l}\nName-Email: {f.lower()}.{l.lower()}{i}@fidonet.example\n"
          "Expire-Date: 0\n%no-protection\n%commit")
PY
}

echo "make_bench_rings: 100 keys with gpg1 (about a minute)" >&2
params 100 gpg1 | gpg1 --homedir "$work/gpg1" --batch --no-tty --yes --quick-random --gen-key 2>/dev/null
echo "make_bench_rings: 1000 keys with gpg 2" >&2
params 1000 gpg2 | gpg --homedir "$work/gpg2" --batch --no-tty --gen-key 2>/dev/null

python3 - "$work/gpg1/pubring.gpg" "$work/gpg2/pubring.kbx" "$out" <<'PY'
import struct, sys
gpg1, kbx, out = sys.argv[1:4]
ring = open(gpg1, "rb").read()
box = open(kbx, "rb").read()
head = struct.unpack(">I", box[:4])[0]
blobs = []
pos = head
while pos < len(box):
    n = struct.unpack(">I", box[pos:pos + 4])[0]
    if box[pos + 4] == 2:  # OpenPGP blobs only
        blobs.append(box[pos:pos + n])
    pos += n
assert len(blobs) == 1000, len(blobs)
for n in (1000, 10000, 100000):
    with open(f"{out}/gpg1-{n}.gpg.tmp", "wb") as f:
        f.write(ring * (n // 100))
    with open(f"{out}/gpg2-{n}.kbx.tmp", "wb") as f:
        f.write(box[:head] + b"".join(blobs) * (n // 1000))
PY
for f in "$out"/*.tmp; do mv "$f" "${f%.tmp}"; done
