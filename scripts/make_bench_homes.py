#!/usr/bin/env python3
"""The keyrings of distinct keys the benchmarks read, grown the way real homes grow: keys
made in one home, exported, and imported into a fresh one. Made once and kept in DIR:

  DIR/gpg2-N.kbx   N Ed25519 keys with Cv25519 subkeys, each made by gpg 2's own key
                   generation (no pass phrase), exported and imported by gpg into a fresh
                   home: the keybox that import wrote
  DIR/gpg1-N.gpg   N RSA 2048 keys with RSA 2048 subkeys (version 4, self-signed with
                   SHA-256, as gpg1 makes them by default), imported by gpg1 into a fresh
                   home: the pubring.gpg that import wrote

Every key has its own user ID (a name, an address with its own number, some with a FidoNet
address) and its own creation time. gpg's import looks every incoming key up in the whole
keybox, so one import of 100,000 keys takes hours; the keys are imported in chunks of
CHUNK into fresh homes, side by side, and the keyboxes (and rings) of the chunks joined in
order: the same blobs, in the same order, as one import would have written. gpg1 makes an
RSA key in about half a second; its 100,000 keys are made here instead, from a pool of
1024-bit primes (every key its own pair of primes, so every modulus differs), and gpg1
checks every self-signature as it imports them.

The smaller sizes are the first N of the largest size's keys. Prints how long each step
took, and writes it to DIR/made.txt.

Usage: make_bench_homes.py DIR [--sizes 1000,100000] [--jobs 8]
"""

import argparse
import concurrent.futures
import hashlib
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tools", "keygen"))
import make_keyring  # noqa: E402  (its prime test)

CHUNK = 2000
FIRST = ["Anna", "Bernd", "Carla", "Dieter", "Eva", "Frank", "Gisela", "Hans", "Ines", "Jan",
         "Karin", "Lars", "Maria", "Nils", "Olga", "Paul", "Rita", "Sven", "Tina", "Uwe",
         "Wim", "Xenia", "Yusuf", "Zofia", "Aino", "Bjorn", "Chiara", "Dmitri", "Eleni", "Femi"]
LAST = ["Becker", "Fischer", "Hoffmann", "Koch", "Meyer", "Neumann", "Richter", "Schmidt",
        "Wagner", "Weber", "Zimmermann", "Lange", "Krause", "Vogel", "Jung", "Otto", "Virtanen",
        "Novak", "Kowalski", "de Vries", "Jansen", "Rossi", "Garcia", "Silva", "Nagy", "Horvat"]
DOMAINS = ["fidonet.example", "bbs.example.org", "point.example.net", "mail.example.com"]


def user_id(i, rnd):
    f, l = rnd.choice(FIRST), rnd.choice(LAST)
    mid = rnd.choice(["", "", "", f" {rnd.choice('ABCDEFGHJKLMNPRSTW')}."])
    form = rnd.random()
    mail = f"{f.lower()}.{l.lower().replace(' ', '')}{rnd.randint(1, 99999)}@{rnd.choice(DOMAINS)}"
    if form < 0.6:
        return f"{f}{mid} {l} <{mail}>"
    if form < 0.85:
        return f"{f}{mid} {l} (2:{rnd.randint(200, 5099)}/{rnd.randint(1, 9999)}) <{mail}>"
    return f"{f}{mid} {l} <{i}.{mail}>"


def user_ids(n):
    rnd = random.Random(20270104)
    seen, out = set(), []
    i = 0
    while len(out) < n:
        uid = user_id(i, rnd)
        i += 1
        if uid not in seen:
            seen.add(uid)
            out.append(uid)
    return out


def run(cmd, **kw):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)


# --- GnuPG 2: keys made by gpg itself -------------------------------------------------------

def gpg2_make_chunk(work, index, uids):
    """Makes the keys of one chunk in a home of its own and exports them."""
    home = os.path.join(work, f"gen2-{index}")
    os.makedirs(home, mode=0o700)
    params = "".join(
        "Key-Type: eddsa\nKey-Curve: ed25519\nSubkey-Type: ecdh\nSubkey-Curve: cv25519\n"
        f"Name-Real: {u.split(' <')[0]}\nName-Email: {u.split(' <')[1].rstrip('>')}\n"
        f"Creation-Date: {time.strftime('%Y%m%dT%H%M%S', time.gmtime(1420070400 + (index * CHUNK + k) * 2591))}\n"
        "Expire-Date: 0\n%no-protection\n%commit\n"
        for k, u in enumerate(uids))
    try:
        subprocess.run(["gpg", "--homedir", home, "--batch", "--no-tty", "--gen-key"],
                       input=params.encode(), check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        out = os.path.join(work, f"keys2-{index}.pgp")
        run(["gpg", "--homedir", home, "--batch", "--export", "-o", out])
    finally:
        run(["gpgconf", "--homedir", home, "--kill", "all"])
        shutil.rmtree(home, ignore_errors=True)
    return out


def gpg2_import_chunk(work, index, keys):
    """Imports one chunk's exported keys into a fresh home; returns its keybox."""
    home = os.path.join(work, f"imp2-{index}")
    os.makedirs(home, mode=0o700)
    try:
        run(["gpg", "--homedir", home, "--batch", "--no-tty", "--import", keys])
        box = os.path.join(work, f"box-{index}.kbx")
        shutil.copyfile(os.path.join(home, "pubring.kbx"), box)
    finally:
        run(["gpgconf", "--homedir", home, "--kill", "all"])
        shutil.rmtree(home, ignore_errors=True)
    return box


def keybox_blobs(path):
    """The header blob and the OpenPGP blobs of a keybox."""
    data = open(path, "rb").read()
    pos, head, blobs = 0, None, []
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        kind = data[pos + 4]
        if kind == 1 and head is None:
            head = data[pos:pos + n]
        elif kind == 2:
            blobs.append(data[pos:pos + n])
        pos += n
    return head, blobs


# --- gpg1: RSA keys from a pool of primes, imported by gpg1 ----------------------------------

def pool_primes(args):
    seed, count = args
    rnd = random.Random(seed)
    return [make_keyring.random_prime(1024, 65537, rnd) for _ in range(count)]


def mpi(x):
    b = x.to_bytes((x.bit_length() + 7) // 8, "big")
    return struct.pack(">H", x.bit_length()) + b


def packet(tag, body):
    if len(body) < 192:
        return bytes([0xC0 | tag, len(body)]) + body
    if len(body) < 8384:
        n = len(body) - 192
        return bytes([0xC0 | tag, (n >> 8) + 192, n & 0xFF]) + body
    return bytes([0xC0 | tag, 255]) + struct.pack(">I", len(body)) + body


SHA256_PREFIX = bytes.fromhex("3031300d060960864801650304020105000420")


def rsa_sign(p, q, n, digest):
    e = 65537
    d = pow(e, -1, (p - 1) * (q - 1))
    em_len = (n.bit_length() + 7) // 8
    t = SHA256_PREFIX + digest
    em = b"\x00\x01" + b"\xff" * (em_len - len(t) - 3) + b"\x00" + t
    m = int.from_bytes(em, "big")
    sp = pow(m % p, d % (p - 1), p)
    sq = pow(m % q, d % (q - 1), q)
    h = (pow(q, -1, p) * (sp - sq)) % p
    return sq + h * q


def v4_signature(sig_type, key_body, p, q, n, created, keyid, extra_hashed, tail):
    hashed = bytes([5, 2]) + struct.pack(">I", created) + extra_hashed
    head = bytes([4, sig_type, 1, 8]) + struct.pack(">H", len(hashed)) + hashed
    trailer = b"\x04\xff" + struct.pack(">I", len(head))
    h = hashlib.sha256()
    h.update(b"\x99" + struct.pack(">H", len(key_body)) + key_body)
    h.update(tail)
    h.update(head + trailer)
    digest = h.digest()
    unhashed = bytes([9, 16]) + keyid
    body = head + struct.pack(">H", len(unhashed)) + unhashed + digest[:2] + mpi(rsa_sign(p, q, n, digest))
    return packet(2, body)


def gpg1_keys(args):
    """Writes the keys of one chunk (transferable public keys in a row) to out."""
    out, start, uids, primes = args
    with open(out, "wb") as f:
        for k, uid in enumerate(uids):
            i = start + k
            p, q = primes[(4 * i) % len(primes)], primes[(4 * i + 1) % len(primes)]
            sp, sq = primes[(4 * i + 2) % len(primes)], primes[(4 * i + 3) % len(primes)]
            n, sn = p * q, sp * sq
            created = 1104537600 + i * 1301
            body = bytes([4]) + struct.pack(">I", created) + b"\x01" + mpi(n) + mpi(65537)
            fpr = hashlib.sha1(b"\x99" + struct.pack(">H", len(body)) + body).digest()
            keyid = fpr[-8:]
            sub = bytes([4]) + struct.pack(">I", created) + b"\x01" + mpi(sn) + mpi(65537)
            u = uid.encode()
            uid_tail = b"\xb4" + struct.pack(">I", len(u)) + u
            # key flags: certify and sign; preferred algorithms as gpg1 lists them
            flags = bytes([2, 27, 3, 6, 11, 9, 8, 7, 3, 2, 4, 21, 8, 2, 3, 3, 22, 2, 1])
            uid_sig = v4_signature(0x13, body, p, q, n, created, keyid, flags, uid_tail)
            sub_tail = b"\x99" + struct.pack(">H", len(sub)) + sub
            bind = v4_signature(0x18, body, p, q, n, created, keyid, bytes([2, 27, 12]), sub_tail)
            f.write(packet(6, body) + packet(13, u) + uid_sig + packet(14, sub) + bind)
    return out


def gpg1_import_chunk(work, index, keys):
    home = os.path.join(work, f"imp1-{index}")
    os.makedirs(home, mode=0o700)
    try:
        run(["gpg1", "--homedir", home, "--batch", "--no-tty", "--no-options", "--import", keys])
        ring = os.path.join(work, f"ring-{index}.gpg")
        shutil.copyfile(os.path.join(home, "pubring.gpg"), ring)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return ring


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dir")
    ap.add_argument("--sizes", default="1000,100000")
    ap.add_argument("--jobs", type=int, default=8)
    a = ap.parse_args()
    sizes = sorted(int(s) for s in a.sizes.split(","))
    os.makedirs(a.dir, exist_ok=True)
    wanted = [f"{k}-{n}.{ext}" for n in sizes for k, ext in (("gpg2", "kbx"), ("gpg1", "gpg"))]
    if all(os.path.getsize(os.path.join(a.dir, w)) > 0 if os.path.exists(os.path.join(a.dir, w))
           else False for w in wanted):
        return
    top = sizes[-1]
    uids = user_ids(top)
    chunks = [(s, uids[s:s + CHUNK]) for s in range(0, top, CHUNK)]
    log = []

    def step(what, t0):
        log.append(f"{what}: {time.monotonic() - t0:.0f} s")
        print(f"make_bench_homes: {log[-1]}", file=sys.stderr, flush=True)

    work = tempfile.mkdtemp(prefix="make-", dir=a.dir)
    try:
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            t0 = time.monotonic()
            made = list(pool.map(lambda c: gpg2_make_chunk(work, c[0] // CHUNK, c[1]), chunks))
            step(f"{top:,} keys made by gpg 2 in {len(chunks)} homes, {a.jobs} at a time", t0)
            t0 = time.monotonic()
            boxes = list(pool.map(lambda ik: gpg2_import_chunk(work, ik[0], ik[1]), enumerate(made)))
            step(f"the same keys imported by gpg into {len(chunks)} fresh homes", t0)
        with concurrent.futures.ProcessPoolExecutor(a.jobs) as pool:
            t0 = time.monotonic()
            per = 640 // a.jobs + 1
            primes = [p for part in pool.map(pool_primes, [(f"pool-{j}", per) for j in range(a.jobs)])
                      for p in part]
            files = list(pool.map(gpg1_keys, [(os.path.join(work, f"keys1-{s // CHUNK}.pgp"), s, u, primes)
                                              for s, u in chunks]))
            step(f"{top:,} RSA 2048 keys with subkeys made from {len(primes)} primes", t0)
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            t0 = time.monotonic()
            rings = list(pool.map(lambda ik: gpg1_import_chunk(work, ik[0], ik[1]), enumerate(files)))
            step(f"the same keys imported by gpg1 into {len(chunks)} fresh homes", t0)
        head = None
        all_blobs = []
        for box in boxes:
            h, blobs = keybox_blobs(box)
            head = head or h
            all_blobs += blobs
        if len(all_blobs) != top:
            sys.exit(f"make_bench_homes: gpg imported {len(all_blobs)} of {top} keys")
        for n in sizes:
            with open(os.path.join(a.dir, f"gpg2-{n}.kbx.tmp"), "wb") as f:
                f.write(head + b"".join(all_blobs[:n]))
            with open(os.path.join(a.dir, f"gpg1-{n}.gpg.tmp"), "wb") as f:
                left = n
                for ring in rings:
                    if left <= 0:
                        break
                    if left >= CHUNK:
                        f.write(open(ring, "rb").read())
                    else:  # the first keys of a chunk: cut at the left-th public key packet
                        data = open(ring, "rb").read()
                        f.write(data[:key_offset(data, left)])
                    left -= CHUNK
        for n in sizes:
            for name in (f"gpg2-{n}.kbx", f"gpg1-{n}.gpg"):
                os.replace(os.path.join(a.dir, name + ".tmp"), os.path.join(a.dir, name))
        with open(os.path.join(a.dir, "made.txt"), "w") as f:
            f.write("\n".join(log) + "\n")
    finally:
        shutil.rmtree(work, ignore_errors=True)


def key_offset(data, k):
    """The offset of the k-th (0-based) public key packet of a keyring."""
    pos, seen = 0, -1
    while pos < len(data):
        b = data[pos]
        if b & 0x40:
            tag = b & 0x3F
            l0 = data[pos + 1]
            if l0 < 192:
                hl, n = 2, l0
            elif l0 < 224:
                hl, n = 3, ((l0 - 192) << 8) + data[pos + 2] + 192
            else:
                hl, n = 6, struct.unpack(">I", data[pos + 2:pos + 6])[0]
        else:
            tag = (b >> 2) & 0xF
            lt = b & 3
            hl = 1 + (1, 2, 4)[lt]
            n = int.from_bytes(data[pos + 1:pos + hl], "big")
        if tag == 6:
            seen += 1
            if seen == k:
                return pos
        pos += hl + n
    return len(data)


if __name__ == "__main__":
    main()
