#!/usr/bin/env bash
# Builds one libFuzzer target with clang 16 (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs it for a bounded time:
#   scripts/fuzz.sh TARGET [SECONDS]     (20 seconds unless given)
# TARGET is the fuzz executable (fuzz_read_keyring, fuzz_message_layout, ...). The
# seeds are made per target by the seeds_TARGET function below; a target without one
# starts from nothing. Exits non-zero when the fuzzer finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS]}
seconds=${2:-20}
dir=build-fuzz
# The longest input per target: a group file is small.
case "$target" in
  fuzz_group_file | fuzz_wendax_cfg) max_len=4096 ;;
  *) max_len=16384 ;;
esac

# Small keyrings of the usual shapes (a key with trust, user IDs and a signature; a
# secret key; the three length types; version 4 keys with subkeys, photo IDs and
# new-format headers, partial lengths among them; GnuPG 2 keyboxes), so the fuzzer starts
# inside the format.
seeds_fuzz_read_keyring() {
  python3 - "$1" <<'PY'
import os, random, struct, sys
out = sys.argv[1]
rnd = random.Random(1)
def packet(tag, body, lt=None):
    n = len(body)
    if lt is None:
        lt = 0 if n < 256 else 1 if n < 65536 else 2
    head = bytes([0x80 | tag << 2 | lt]) + (n.to_bytes([1, 2, 4, 0][lt], "big") if lt < 3 else b"")
    return head + body
def key(bits, tag=6, lt=None):
    n = bytes(rnd.getrandbits(8) for _ in range((bits + 7) // 8))
    body = b"\x03" + struct.pack(">IHBH", 700000000, 0, 1, bits) + n + b"\x00\x05\x11"
    return packet(tag, body, lt)
sig = packet(2, b"\x03\x05\x10" + bytes(14) + struct.pack(">H", 512) + bytes(64))
seeds = {
    "public": key(1024) + packet(12, b"\x05") + packet(13, b"Alice <a@example.org>") + packet(12, b"\x03") + sig + packet(12, b"\x07"),
    "secret": key(512, 5) + packet(13, b"Me") + key(768, 5, 1) + packet(13, b"Me too"),
    "lengths": key(1000, 6, 1) + packet(13, b"two", 2) + bytes([0x80 | 14 << 2 | 3]) + key(20) + packet(12, b"\x86\x00"),
}
# OpenPGP version 4 keys as gpg1 writes them, and the new-format headers around them.
def mpi(bits):
    v = bytearray(rnd.getrandbits(8) for _ in range((bits + 7) // 8))
    v[0] |= 0x80 >> ((8 - bits % 8) % 8)
    return struct.pack(">H", bits) + bytes(v)
def v4(alg, fields, version=4):
    return bytes([version]) + struct.pack(">IB", 1700000000, alg) + fields
def new(tag, body, form=5):
    n = len(body)
    if form == 1 and n < 192:
        head = bytes([n])
    elif form == 2 and 192 <= n < 8384:
        head = bytes([192 + ((n - 192) >> 8), (n - 192) & 0xFF])
    else:
        head = b"\xff" + struct.pack(">I", n)
    return bytes([0xC0 | tag]) + head + body
def partial(tag, body, power=5):
    out, piece = bytes([0xC0 | tag]), 1 << power
    while len(body) > piece:
        out += bytes([224 + power]) + body[:piece]
        body = body[piece:]
    return out + bytes([len(body)]) + body
rsa = v4(1, mpi(1024) + mpi(17))
dsa = v4(17, mpi(1024) + mpi(160) + mpi(1023) + mpi(1022))
elg = v4(16, mpi(1024) + mpi(2) + mpi(1023))
sig4 = b"\x04\x13\x01\x08\x00\x06\x05\x02" + bytes(4) + b"\x00\x0a\x09\x10" + bytes(8) + bytes(2) + mpi(1024)
seeds.update({
    "v4-rsa-subkey": packet(6, rsa) + packet(13, b"Rita <r@example.org>") + packet(2, sig4) + packet(12, b"\x00\x03") + packet(14, rsa) + packet(2, sig4),
    "v4-dsa-elgamal": packet(6, dsa) + packet(13, b"Dora") + packet(2, sig4) + packet(14, elg) + packet(2, sig4),
    "v4-secret": packet(5, rsa + b"\x00" + mpi(1000) + mpi(512) + mpi(512) + mpi(500) + b"\x00\x00") + packet(13, b"Me"),
    "v4-new-headers": new(6, rsa, 2) + new(13, b"One", 1) + new(17, bytes(300), 2) + new(2, sig4, 5),
    "v4-partial": partial(6, rsa) + packet(13, b"Lost") + packet(6, rsa) + partial(60, bytes(200), 6) + packet(13, b"Kept"),
    "v4-odd": new(6, v4(1, mpi(2048) + mpi(17), 5)) + packet(13, b"Five") + packet(6, v4(99, bytes(40))) + packet(13, b"Odd") + packet(14, rsa) + packet(6, rsa),
    "mixed": key(1024) + packet(12, b"\x05") + packet(13, b"Old") + packet(6, rsa) + packet(13, b"New"),
})
# Version 6 keys (RFC 9580): Ed25519 with a user ID signed primary and an X25519 subkey.
def v6(alg, native):
    return bytes([6]) + struct.pack(">IBI", 1700000000, alg, len(native)) + native
def sig6(kind, hashed):
    hashed = b"\x05\x02" + struct.pack(">I", 1700000100) + b"\x22\x21\x06" + bytes(32) + hashed
    return bytes([6, kind, 27, 10]) + struct.pack(">I", len(hashed)) + hashed + struct.pack(">I", 0) + b"\x00\x00\x10" + bytes(16) + bytes(64)
seeds["v6-ed25519"] = (new(6, v6(27, bytes(32))) + new(13, b"Six <six@example.org>") + new(2, sig6(0x13, b"\x02\x19\x01\x02\x1b\x03"))
                       + new(14, v6(25, bytes(32))) + new(2, sig6(0x18, b"\x02\x1b\x0c")))
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
PY
  # GnuPG 2 keyboxes made by gpg 2 (one with an X.509 blob, one cut short), and keys of
  # the Debian keyring (a revoked user ID, UTF-8, a long user ID).
  cp tests/keyring/fuzz_seeds/* "$1"/
}

# The GROUPS.DAT files in tests/groups/fuzz_seeds, written by the program itself.
seeds_fuzz_group_file() {
  cp tests/groups/fuzz_seeds/* "$1"/
}

# WENDAX.CFG and CONFIG.TXT files of the usual shapes, in tests/control/fuzz_seeds.
seeds_fuzz_wendax_cfg() {
  cp tests/control/fuzz_seeds/wendax_cfg/* "$1"/
}

# Messages of the usual shapes, each with a settings byte first: kludges, address and
# star lines, a body with a tagline, tear and origin lines; clear-signed, collared and
# encrypted blocks; CR, LF and CR LF line ends; a Ctrl-Z inside and at the end.
seeds_fuzz_message_layout() {
  python3 - "$1" <<'PY'
import os, sys
out = sys.argv[1]
head = ["\x01MSGID: 2:240/1 1", "\x01ENC: PGP 2.6.3", "* Forwarded", "To: Joe, 2:240/1", "Joe"]
tail = ["... tagline", "--- GoldED", "___ second", " * Origin: o (2:240/1)", "\x01PATH: 240/1"]
signed = ["-----BEGIN PGP SIGNED MESSAGE-----", "", "Hello", "- -- dashed",
          "-----BEGIN PGP SIGNATURE-----", "Version: 2.6.3", "", "iQCV", "-----END PGP SIGNATURE-----"]
collared = [">PGP-Collar<", "", "Hello", "\x01PGP Version: 2.6.3", "\x01PGP", "\x01PGP iQCV"]
encrypted = ["-----BEGIN PGP MESSAGE-----", "Version: 2.6.3", "", "hEwD", "-----END PGP MESSAGE-----"]
bodies = {
    "plain": ["Hello Joe,", "", "a line \x1a with Ctrl-Z", "x" * 600],
    "signed": signed, "collared": collared, "encrypted": encrypted, "empty": [],
}
for name, body in bodies.items():
    for n, end in enumerate(["\r\n", "\n", "\r"]):
        for flags in (0, 1 | 2 * n):
            text = end.join(head + body + tail) + end
            if n == 2:
                text += "\x1a"
            with open(os.path.join(out, f"{name}-{n}-{flags}"), "wb") as f:
                f.write(bytes([flags]) + text.encode("latin-1"))
PY
}

# clang 16: Debian 12's default clang (14) lacks the std::source_location that the error
# report uses; scripts/deps.sh installs it with its libFuzzer runtime.
CC=clang-16 CXX=clang++-16 cmake -S . -B "$dir" -DWX_FUZZ=ON -DWX_SANITIZE=ON -DWX_WERROR=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" --target "$target" -j "${WX_JOBS:-$(nproc)}"

corpus="$dir/fuzz-corpus-$target"
mkdir -p "$corpus"
if declare -F "seeds_$target" > /dev/null; then "seeds_$target" "$corpus"; fi
# The files of every run go to a scratch directory, in memory where possible.
scratch=$(mktemp -d "/dev/shm/wx-$target-XXXXXX" 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
WX_FUZZ_SCRATCH="$scratch" "$dir/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
  -rss_limit_mb=2048 -print_final_stats=1 "$corpus"
