#!/usr/bin/env python3
"""Builds the demo folder: a PGPPATH with demo keyrings, WENDAX.CFG and sample FidoNet
messages, some of them signed or encrypted with the demo keys by wendax-pgp itself.

Usage: build_demo.py --pgp BUILD/tools/pgp/wendax-pgp --out demo/run [--modern]
"""

import argparse
import base64
import json
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
KEYGEN = os.path.join(HERE, "..", "tools", "keygen", "make_keyring.py")
USER_IDS = {}


def keygen(json_path, out_dir, secret_names, keep_trust=True):
    with open(json_path) as f:
        desc = json.load(f)
    for k in desc["keys"]:
        k["secret"] = k["name"] in secret_names
        USER_IDS[k["name"]] = k["userids"][0]
        if not keep_trust:
            k["key_trust"] = k["uid_trust"] = k["sig_trust"] = []
    os.makedirs(out_dir, exist_ok=True)
    tmp = os.path.join(out_dir, "keys.json")
    with open(tmp, "w") as f:
        json.dump(desc, f)
    subprocess.run([sys.executable, KEYGEN, "--json", tmp,
                    "--pubring", os.path.join(out_dir, "pubring.pgp"),
                    "--secring", os.path.join(out_dir, "secring.pgp")], check=True)
    os.remove(tmp)


def crc24(data):
    crc = 0xB704CE
    for b in data:
        crc ^= b << 16
        for _ in range(8):
            crc <<= 1
            if crc & 0x1000000:
                crc ^= 0x1864CFB
    return crc & 0xFFFFFF


def armored_key_block(data):
    body = base64.b64encode(data).decode()
    lines = ["-----BEGIN PGP PUBLIC KEY BLOCK-----", "Version: 2.6.3-wendax", ""]
    lines += [body[i:i + 64] for i in range(0, len(body), 64)]
    lines.append("=" + base64.b64encode(crc24(data).to_bytes(3, "big")).decode())
    lines.append("-----END PGP PUBLIC KEY BLOCK-----")
    return lines


def run_pgp(pgp, pgppath, work, args):
    env = dict(os.environ, PGPPATH=pgppath)
    env.pop("PGPPASS", None)
    r = subprocess.run([pgp, "+batchmode", "+force", "+verbose=0", *args], cwd=work, env=env,
                       capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if r.returncode != 0:
        sys.exit(f"build_demo: wendax-pgp {' '.join(args)} failed ({r.returncode}):\n{r.stdout}{r.stderr}")


def pgp_body(pgp, pgppath, work, body, args):
    with open(os.path.join(work, "WENDAX.TMP"), "wb") as f:
        f.write("".join(line + "\r\n" for line in body).encode("latin-1"))
    out = os.path.join(work, "WENDAX.asc")
    if os.path.exists(out):
        os.remove(out)
    run_pgp(pgp, pgppath, work, [*args[:1], "WENDAX.TMP", "-o", "WENDAX.asc", *args[1:]])
    with open(out, encoding="latin-1") as f:
        return f.read().splitlines()


def build_message(template, pgp, build_dir, friend_ring):
    with open(template, encoding="latin-1") as f:
        lines = f.read().splitlines()
    out, i = [], 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("%%CLEARSIGN ") or line.startswith("%%SIGNENCRYPT "):
            words = line.split()
            end = lines.index("%%END", i)
            body = lines[i + 1:end]
            signer = os.path.join(build_dir, words[1])
            if words[0] == "%%CLEARSIGN":
                args = ["-sat", "+clearsig=on", "-u", USER_IDS[words[1]]]
            else:
                args = ["-sea", "-u", USER_IDS[words[1]], *[USER_IDS[w] for w in words[2:]]]
            out += pgp_body(pgp, signer, build_dir, body, args)
            i = end + 1
            continue
        if line.startswith("%%QUOTEDKEY "):
            _, prefix, _ = line.split()
            with open(friend_ring, "rb") as f:
                out += [prefix + " " + l for l in armored_key_block(f.read())]
            i += 1
            continue
        out.append("\x01" + line[2:] if line.startswith("^A") else line)
        i += 1
    return "".join(l + "\r\n" for l in out).encode("latin-1")


MODERN = "Demo Modern <modern@wendax.example>"
MODERN_PASS = "modern demo"
JANE = "Sysop Jane <jane@wendax.example>"
MODERN_NETMAIL = """^AINTL 2:240/7 2:240/2
^AMSGID: 2:240/2 6a01c3e2
^APID: GoldED+ 1.1.5
To: Demo Modern, 2:240/7
 
Hello Demo,

your key is an Ed25519 one, made by GnuPG 2 (its encryption subkey is
Cv25519). Sign this netmail, clear-sign it, or encrypt it to me: I am
Sysop Jane, the other key in your keybox.

Greetings,
  Jane

--- GoldED+ 1.1.5
 * Origin: Jane's Modern Point (2:240/2)
"""


def gpg(home, *args):
    env = dict(os.environ, LC_ALL="C")
    env.pop("GNUPGHOME", None)
    r = subprocess.run(["gpg", "--homedir", home, "--batch", "--yes", "--no-tty",
                        "--pinentry-mode", "loopback", *args],
                       capture_output=True, env=env, stdin=subprocess.DEVNULL)
    if r.returncode != 0:
        sys.exit(f"build_demo: gpg {' '.join(args)} failed:\n{r.stderr.decode()}")
    return r.stdout


def make_modern(out):
    """The user of today: Demo Modern's Ed25519/Cv25519 key in a GnuPG 2 home (gnupg/),
    with Sysop Jane's public key beside it, and a PGPPATH (modern/) whose PubRing is
    that home's keybox, with the old-timers' PGP 2.x public keyring beside it. The agents started here are ended before the demo runs."""
    home = os.path.join(out, "gnupg")
    jane_home = os.path.join(out, ".build", "jane")
    for h in (home, jane_home):
        os.makedirs(h, mode=0o700)
    try:
        gpg(home, "--passphrase", MODERN_PASS, "--quick-gen-key", MODERN, "future-default",
            "default", "never")
        gpg(jane_home, "--passphrase", "", "--quick-gen-key", JANE, "future-default", "default",
            "never")
        jane_key = os.path.join(out, ".build", "jane.asc")
        with open(jane_key, "wb") as f:
            f.write(gpg(jane_home, "--armor", "--export", JANE))
        gpg(home, "--import", jane_key)
        modern_key = os.path.join(out, ".build", "modern.asc")
        with open(modern_key, "wb") as f:
            f.write(gpg(home, "--armor", "--export", MODERN))
        gpg(jane_home, "--import", modern_key)
        # A netmail from Jane: signed by her and encrypted to Demo Modern.
        body = MODERN_NETMAIL.split("\n")
        text_at = body.index(" ") + 1
        tear_at = body.index("--- GoldED+ 1.1.5")
        plain = os.path.join(out, ".build", "modern.txt")
        with open(plain, "wb") as f:
            f.write("".join(l + "\r\n" for l in body[text_at:tear_at]).encode())
        enc = gpg(jane_home, "--trust-model", "always", "--armor", "-u", JANE, "-r", MODERN,
                  "--sign", "--encrypt", "-o", "-", plain).decode().splitlines()
        lines = body[:text_at] + enc + body[tear_at:]
        with open(os.path.join(out, "MODERNEN.MSG"), "wb") as f:
            f.write("".join(("\x01" + l[2:] if l.startswith("^A") else l) + "\r\n"
                            for l in lines).encode("latin-1"))
        with open(os.path.join(out, "MODERN.MSG"), "wb") as f:
            f.write("".join(("\x01" + l[2:] if l.startswith("^A") else l) + "\r\n"
                            for l in body[:-1]).encode("latin-1"))
    finally:
        for h in (home, jane_home):
            subprocess.run(["gpgconf", "--homedir", h, "--kill", "all"], capture_output=True)
    pgpdir = os.path.join(out, "modern")
    os.makedirs(pgpdir)
    with open(os.path.join(pgpdir, "config.txt"), "w") as f:
        f.write('# PGP configuration for the Wendax demo\'s user of today: PubRing names the\n'
                '# keybox of a GnuPG 2 home, so wendax-pgp runs gpg on that home; the PGP 2.x\n'
                '# keyring beside this file holds the old-timers\' keys, for gpg1.\n'
                'MyName = "Demo Modern"\nPubRing = %s\n' % os.path.join(home, "pubring.kbx"))
    # The old-timers of the demo (Sysop Joe, Carol, the moderator): their PGP 2.x keys.
    shutil.copy(os.path.join(out, "pgp", "pubring.pgp"), os.path.join(pgpdir, "pubring.pgp"))
    os.symlink(os.path.join(out, "pgp", "pgp"), os.path.join(pgpdir, "pgp"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--pgp", required=True, help="the built wendax-pgp")
    ap.add_argument("--out", required=True, help="demo folder to (re)create")
    ap.add_argument("--modern", action="store_true",
                    help="also Demo Modern's GnuPG 2 home (gnupg/, modern/, MODERN*.MSG)")
    args = ap.parse_args()
    pgp = os.path.abspath(args.pgp)
    out = os.path.abspath(args.out)
    if not os.access(pgp, os.X_OK):
        sys.exit(f"build_demo: {pgp} is not built")
    if os.path.isdir(out):
        shutil.rmtree(out)
    pgpdir = os.path.join(out, "pgp")
    build = os.path.join(out, ".build")
    keys = os.path.join(HERE, "keys.json")
    keygen(keys, pgpdir, {"demo"})
    os.chmod(os.path.join(pgpdir, "secring.pgp"), 0o600)
    shutil.copy(os.path.join(HERE, "config.txt"), os.path.join(pgpdir, "config.txt"))
    os.symlink(pgp, os.path.join(pgpdir, "pgp"))
    shutil.copy(os.path.join(HERE, "WENDAX.CFG"), os.path.join(out, "WENDAX.CFG"))
    shutil.copy(os.path.join(HERE, "..", "doc", "WENDAX.DOC"), os.path.join(out, "WENDAX.DOC"))
    # Joe's side, to sign and encrypt the sample messages; it is not part of the demo.
    keygen(keys, os.path.join(build, "joe"), {"joe"})
    keygen(os.path.join(HERE, "friend.json"), os.path.join(build, "friend"), set(), keep_trust=False)
    for name in sorted(os.listdir(os.path.join(HERE, "messages"))):
        data = build_message(os.path.join(HERE, "messages", name), pgp, build,
                             os.path.join(build, "friend", "pubring.pgp"))
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    if args.modern:
        if not shutil.which("gpg"):
            sys.exit("build_demo: --modern needs gpg (Debian package gnupg)")
        make_modern(out)
    shutil.rmtree(build)


if __name__ == "__main__":
    main()
