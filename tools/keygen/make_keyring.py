#!/usr/bin/env python3
"""Writes genuine PGP 2.x keyrings: version-3 RSA key packets, user IDs, version-3 MD5
self-signatures, trust packets, and secret keyrings with unprotected secret keys.

Keys are described in a JSON file (--json) or with --key options; the same seed always
gives the same keys, so tests can regenerate their fixtures at will.

JSON form:
  {"seed": "demo",                 # optional; --seed overrides it
   "keys": [
     {"bits": 1024,                # modulus size; any value from 64 up, odd counts too
      "e": 17,                     # public exponent (default 17, as PGP 2.x chose)
      "created": 820454400,        # seconds since 1970 (default 820454400, 1996-01-01)
      "userids": ["Alice <alice@example.org>", "Alice (work)"],
      "name": "alice",             # seeds the key (default: the first user ID)
      "selfsig": true,             # a self-signature after every user ID (default true)
      "secret": true,              # also write the key to the secret keyring
      "public": true,              # write the key to the public keyring (default true)
      "key_trust": [135],          # trust packet body after the key packet, [] for none
      "uid_trust": [3],            # trust packet body after each user ID
      "sig_trust": [199],          # trust packet body after each signature
      "key_header": 1,             # length type of the key packet header: 0, 1 or 2
      "uid_header": 0,             # length type of user ID headers
      "sig_header": 1,             # length type of signature headers
      "trust_header": 0,           # length type of trust headers
      "low_bits": "5356958E"}      # the modulus's low bits (hex): a key whose key ID
                                   # ends as another's does
   ]}

--key BITS:USERID[:secret] adds a key with the defaults above (repeatable).
--info prints one JSON line per key: key ID, fingerprint, modulus, user IDs.
"""

import argparse
import hashlib
import json
import random
import sys

DEFAULT_CREATED = 820454400  # 1996-01-01 00:00 UTC
MD5_PREFIX = bytes.fromhex("3020300c06082a864886f70d020505000410")


def is_probable_prime(n, rng):
    if n < 2:
        return False
    for p in (2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37):
        if n % p == 0:
            return n == p
    d, s = n - 1, 0
    while d % 2 == 0:
        d //= 2
        s += 1
    for _ in range(24):
        a = rng.randrange(2, n - 1)
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = x * x % n
            if x == n - 1:
                break
        else:
            return False
    return True


def random_prime(bits, e, rng):
    # The top two bits set make the product of two such primes exactly bits_p + bits_q long.
    while True:
        c = rng.getrandbits(bits) | (3 << (bits - 2)) | 1
        if c.bit_length() != bits:
            continue
        if (c - 1) % e == 0:
            continue
        if is_probable_prime(c, rng):
            return c


def prime_with_low_bits(bits, e, rng, p, low, width):
    """A prime q of the given size with p * q ending in the width low bits low."""
    step = 1 << width
    want = (low * pow(p, -1, step)) % step
    while True:
        c = (rng.getrandbits(bits) | (3 << (bits - 2))) & ~(step - 1) | want
        if c.bit_length() == bits and (c - 1) % e != 0 and is_probable_prime(c, rng):
            return c


def make_rsa(bits, e, rng, low=None, width=0):
    if bits < 64:
        raise ValueError("a key needs at least 64 bits")
    while True:
        p = random_prime(bits // 2, e, rng)
        if low is None:
            q = random_prime(bits - bits // 2, e, rng)
        else:
            q = prime_with_low_bits(bits - bits // 2, e, rng, p, low, width)
        if p == q:
            continue
        if p > q:
            p, q = q, p  # PGP 2.x keeps p < q and u = p^-1 mod q
        n = p * q
        if n.bit_length() != bits:
            continue
        phi = (p - 1) * (q - 1)
        try:
            d = pow(e, -1, phi)
        except ValueError:
            continue
        u = pow(p, -1, q)
        return n, e, d, p, q, u


def int_bytes(x):
    return x.to_bytes((x.bit_length() + 7) // 8, "big") if x else b""


def mpi(x):
    return x.bit_length().to_bytes(2, "big") + int_bytes(x)


def packet(ptype, body, length_type):
    sizes = {0: 1, 1: 2, 2: 4}
    if length_type not in sizes:
        raise ValueError("length type must be 0, 1 or 2")
    if len(body) >= 1 << (8 * sizes[length_type]):
        raise ValueError("packet body too long for its header")
    return bytes([0x80 | (ptype << 2) | length_type]) + len(body).to_bytes(sizes[length_type], "big")


def public_body(k):
    return bytes([3]) + k["created"].to_bytes(4, "big") + b"\0\0" + bytes([1]) + mpi(k["n"]) + mpi(k["e"])


def secret_body(k):
    secret = mpi(k["d"]) + mpi(k["p"]) + mpi(k["q"]) + mpi(k["u"])
    checksum = sum(secret) & 0xFFFF
    return public_body(k) + bytes([0]) + secret + checksum.to_bytes(2, "big")


def self_signature(k, uid):
    # Version-3 certification as PGP 2.x made it: MD5 over the key packet (in its
    # two-byte-length form), the user ID text, then class and time.
    body = public_body(k)
    when = k["created"]
    h = hashlib.md5()
    h.update(b"\x99" + len(body).to_bytes(2, "big") + body)
    h.update(uid)
    h.update(bytes([0x10]) + when.to_bytes(4, "big"))
    digest = h.digest()
    n = k["n"]
    size = (n.bit_length() + 7) // 8
    info = MD5_PREFIX + digest
    if size < len(info) + 11:
        raise ValueError("key too small to sign with MD5")
    block = b"\x00\x01" + b"\xff" * (size - len(info) - 3) + b"\x00" + info
    sig = pow(int.from_bytes(block, "big"), k["d"], n)
    keyid = (n & 0xFFFFFFFFFFFFFFFF).to_bytes(8, "big")
    return (bytes([3, 5, 0x10]) + when.to_bytes(4, "big") + keyid + bytes([1, 1]) + digest[:2]
            + mpi(sig))


def build_key(desc, index, seed):
    # A key's material depends on the seed, its name and size, not on its place in the
    # list, so a keyring with fewer keys holds the very same keys.
    name = desc.get("name") or (desc.get("userids") or [f"Key {index}"])[0]
    rng = random.Random(f"{seed}/{name}/{desc.get('bits', 1024)}")
    bits = int(desc.get("bits", 1024))
    e = int(desc.get("e", 17))
    low = desc.get("low_bits")
    if low is not None and (len(low) > 16 or int(low, 16) % 2 == 0):
        raise ValueError("low_bits: at most 16 hexadecimal digits of an odd number")
    n, e, d, p, q, u = make_rsa(bits, e, rng, None if low is None else int(low, 16),
                                4 * len(low or ""))
    secret = bool(desc.get("secret", False))
    k = {"n": n, "e": e, "d": d, "p": p, "q": q, "u": u,
         "created": int(desc.get("created", DEFAULT_CREATED)),
         "userids": [x.encode("latin-1") for x in desc.get("userids", [f"Key {index}"])],
         "selfsig": bool(desc.get("selfsig", True)),
         "secret": secret,
         "public": bool(desc.get("public", True)),
         "key_trust": bytes(desc.get("key_trust", [0x87] if secret else [0x05])),
         "uid_trust": bytes(desc.get("uid_trust", [0x03])),
         "sig_trust": bytes(desc.get("sig_trust", [0xC7] if secret else [0x87])),
         "key_header": int(desc.get("key_header", 1)),
         "uid_header": int(desc.get("uid_header", 0)),
         "sig_header": int(desc.get("sig_header", 1)),
         "trust_header": int(desc.get("trust_header", 0))}
    for uid in k["userids"]:
        if len(uid) > 255:
            raise ValueError("a user ID holds at most 255 bytes")
    return k


def trust(k, body):
    return packet(12, body, k["trust_header"]) + body if body else b""


def public_packets(k):
    body = public_body(k)
    out = packet(6, body, k["key_header"]) + body + trust(k, k["key_trust"])
    for uid in k["userids"]:
        out += packet(13, uid, k["uid_header"]) + uid + trust(k, k["uid_trust"])
        if k["selfsig"]:
            sig = self_signature(k, uid)
            out += packet(2, sig, k["sig_header"]) + sig + trust(k, k["sig_trust"])
    return out


def secret_packets(k):
    body = secret_body(k)
    out = packet(5, body, k["key_header"]) + body
    for uid in k["userids"]:
        out += packet(13, uid, k["uid_header"]) + uid
    return out


def info(k):
    n = k["n"]
    return {"keyid": "%08X" % (n & 0xFFFFFFFF),
            "keyid64": "%016X" % (n & 0xFFFFFFFFFFFFFFFF),
            "fingerprint": hashlib.md5(int_bytes(n) + int_bytes(k["e"])).hexdigest().upper(),
            "bits": n.bit_length(), "n": "%X" % n, "e": k["e"], "created": k["created"],
            "userids": [u.decode("latin-1") for u in k["userids"]], "secret": k["secret"]}


def parse_key_option(text):
    parts = text.split(":")
    if len(parts) < 2 or not parts[0].isdigit():
        raise ValueError(f"--key wants BITS:USERID[:secret], not {text!r}")
    secret = len(parts) > 2 and parts[-1] == "secret"
    uid = ":".join(parts[1:-1] if secret else parts[1:])
    return {"bits": int(parts[0]), "userids": [uid], "secret": secret}


def main(argv):
    ap = argparse.ArgumentParser(description="Write PGP 2.x keyrings with real RSA keys.")
    ap.add_argument("--json", help="JSON description of the keys")
    ap.add_argument("--key", action="append", default=[], help="BITS:USERID[:secret]")
    ap.add_argument("--seed", help="seed for the key material (default from the desc, or 'wendax')")
    ap.add_argument("--pubring", help="public keyring to write")
    ap.add_argument("--secring", help="secret keyring to write")
    ap.add_argument("--info", action="store_true", help="print one JSON line per key")
    args = ap.parse_args(argv)

    desc = {"keys": []}
    try:
        if args.json:
            with open(args.json, encoding="utf-8") as f:
                desc = json.load(f)
        key_list = list(desc.get("keys", [])) + [parse_key_option(k) for k in args.key]
        if not key_list:
            ap.error("no keys described (use --json or --key)")
        seed = args.seed if args.seed is not None else str(desc.get("seed", "wendax"))
        keys = [build_key(s, i, seed) for i, s in enumerate(key_list)]
    except (OSError, ValueError, json.JSONDecodeError) as err:
        print(f"make_keyring: {err}", file=sys.stderr)
        return 1

    if args.pubring:
        with open(args.pubring, "wb") as f:
            f.write(b"".join(public_packets(k) for k in keys if k["public"]))
    if args.secring:
        with open(args.secring, "wb") as f:
            f.write(b"".join(secret_packets(k) for k in keys if k["secret"]))
    if args.info:
        for k in keys:
            print(json.dumps(info(k)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
