#!/usr/bin/env python3
"""Writes the benchmark keyring: genuine PGP 2.x public keys (real RSA, self-signed, made
by tools/keygen/make_keyring.py) with user IDs of every length and form, sizes from 512
to 2048 bits and creation dates over ten years. The same arguments give the same file.
Keys are made in parallel chunks and the chunks joined (a keyring is its packets in a row).

Usage: make_bench_keyring.py OUT.pgp [COUNT] [JOBS]
"""

import json
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
KEYGEN = os.path.join(HERE, "..", "tools", "keygen", "make_keyring.py")

FIRST = ["Ann", "Bartholomew", "Cy", "Dora", "Eustace", "Flo", "Gregor", "Hildegard", "Io",
         "Jean-Baptiste", "Kim", "Ludmila", "Mo", "Nkechi", "Oskar", "Pia", "Quentin", "Ruth"]
LAST = ["Lee", "Quixote-Vandermeer", "Tan", "Fenwick", "Harrington", "Ng", "Samsa",
        "von Bingen", "O'Neill", "Okonkwo", "Virtanen", "Dvorak", "Smith", "Arroyo"]
DOMAINS = ["fido.net", "example.org", "bbs.example.com", "x.de", "mail.example.net"]


def describe(count):
    rng = random.Random(15)
    keys = []
    for i in range(count):
        f, l = rng.choice(FIRST), rng.choice(LAST)
        form = rng.random()
        if form < 0.5:
            uid = f"{f} {l} <{f.lower()}.{l.lower()[:4]}{i}@{rng.choice(DOMAINS)}>"
        elif form < 0.7:
            uid = f"{f} {l} (2:{rng.randint(200, 5099)}/{rng.randint(1, 9999)}) <{f.lower()}@z.org>"
        elif form < 0.85:
            uid = f"{f} {l}"
        else:
            uid = f"{f[0]}. {l} <{i}@{rng.choice(DOMAINS)}> " + "x" * rng.randint(0, 30)
        bits = rng.choice([512, 768, 1024, 1024, 1024, 1024, 1536]) if rng.random() < 0.95 else 2048
        keys.append({"bits": bits, "created": 600000000 + rng.randint(0, 315360000),
                     "userids": [uid], "name": f"bench-{i}"})
    return keys


def main():
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    jobs = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    keys = describe(count)
    with tempfile.TemporaryDirectory() as tmp:
        procs, parts = [], []
        for j in range(jobs):
            desc = os.path.join(tmp, f"{j}.json")
            with open(desc, "w") as f:
                json.dump({"seed": "bench", "keys": keys[j::jobs]}, f)
            part = os.path.join(tmp, f"{j}.pgp")
            parts.append(part)
            procs.append(subprocess.Popen([sys.executable, KEYGEN, "--json", desc, "--pubring", part]))
        if any(p.wait() != 0 for p in procs):
            sys.exit("make_bench_keyring: key generation failed")
        tmp_out = out + ".part"
        with open(tmp_out, "wb") as o:
            for part in parts:
                with open(part, "rb") as f:
                    o.write(f.read())
        os.replace(tmp_out, out)


if __name__ == "__main__":
    main()
