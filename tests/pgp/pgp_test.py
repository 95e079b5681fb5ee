#!/usr/bin/env python3
"""wendax-pgp on generated PGP 2.x keyrings, checked against gpg1 and pgpdump.

Usage: pgp_test.py --pgp PATH/wendax-pgp --keygen PATH/make_keyring.py [unittest args]
"""

import argparse
import fcntl
import hashlib
import json
import os
import pty
import re
import select
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

PGP = None
KEYGEN = None

ALICE = "Alice <alice@example.org>"
BOB = "Bob <bob@example.org>"
CAROL = "Carol Public <carol@example.org>"
EVE = "Eve Newcomer <eve@example.org>"

# Small keys where the size does not matter; Bob's has a bit count that is no multiple of 8,
# Dave's key packet has a four-byte length header and three user IDs.
KEYS = {
    "alice": {"bits": 512, "userids": [ALICE], "secret": True, "key_header": 0,
              "key_trust": [0x87], "uid_trust": [0x03], "sig_trust": [0xC7]},
    "bob": {"bits": 1021, "userids": [BOB], "secret": True, "key_trust": [0x05, 0x00]},
    "carol": {"bits": 768, "userids": [CAROL], "key_trust": [0x02]},
    "dave": {"bits": 600, "userids": ["Dave <dave@example.org>", "Dave (work)", "D. Third"],
             "key_header": 2, "uid_header": 1, "sig_header": 2, "trust_header": 1},
    "eve": {"bits": 512, "userids": [EVE], "secret": True},
    "frank": {"bits": 512, "userids": ["Frank <frank@example.org>", "Frank (home)"]},
}

TEXT = b"Hello FidoNet,\r\nthis is a signed line.\r\n\r\n... a tagline\r\n"


def keygen(directory, names, secret_names=None, extra_args=()):
    keys = []
    for n in names:
        k = dict(KEYS[n], name=n)
        if secret_names is not None:
            k["secret"] = n in secret_names
        keys.append(k)
    return keygen_keys(directory, keys, extra_args)


def keygen_keys(directory, keys, extra_args=()):
    """Keyrings of the described keys; the info of each key by its name."""
    names = [k["name"] for k in keys]
    desc = {"seed": "wendax-tests", "keys": keys}
    path = os.path.join(directory, "keys.json")
    with open(path, "w") as f:
        json.dump(desc, f)
    out = subprocess.run([sys.executable, KEYGEN, "--json", path,
                          "--pubring", os.path.join(directory, "pubring.pgp"),
                          "--secring", os.path.join(directory, "secring.pgp"), "--info",
                          *extra_args], check=True, capture_output=True, text=True).stdout
    return {n: json.loads(line) for n, line in zip(names, out.splitlines())}


def forge_certification(ring, keyid, by):
    """Adds to the PGP 2.x ring a copy of the self-signature of key keyid (16 hex digits)
    that names key by as its signer: it claims by's certification but does not verify."""
    with open(ring, "rb") as f:
        data = f.read()
    own = bytes.fromhex(keyid)
    # The key ID ends the modulus too; the signature's comes after CTB 0x89, two length
    # bytes, version, length 5, class and time.
    at = data.index(own)
    while data[at - 10] != 0x89 or data[at - 7] != 3:
        at = data.index(own, at + 1)
    at -= 10
    end = at + 3 + int.from_bytes(data[at + 1:at + 3], "big")
    forged = data[at:end].replace(own, bytes.fromhex(by))
    with open(ring, "wb") as f:
        f.write(data[:end] + forged + data[end:])


def sha(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


class Gpg:
    """gpg1 as an outside judge, in a home directory of its own."""

    def __init__(self, home, pubring, secring):
        self.home, self.pubring, self.secring = home, pubring, secring
        os.makedirs(home, mode=0o700, exist_ok=True)

    def run(self, *args, check=False):
        cmd = ["gpg1", "--homedir", self.home, "--no-options", "--no-default-keyring",
               "--keyring", self.pubring, "--secret-keyring", self.secring,
               "--allow-weak-digest-algos", "--trust-model", "always", "--batch", "--yes",
               "--no-tty", "--status-fd", "2", *args]
        r = subprocess.run(cmd, capture_output=True, env=dict(os.environ, LC_ALL="C"))
        if check and r.returncode != 0:
            raise AssertionError(f"gpg1 {' '.join(args)} failed:\n{r.stderr.decode()}")
        return r


class PgpCase(unittest.TestCase):
    """Each test gets a PGPPATH with Alice, Bob, Carol and Dave; Alice and Bob have
    secret keys. MyName is Alice."""

    @classmethod
    def setUpClass(cls):
        cls.fixture = tempfile.mkdtemp(prefix="wx-pgp-fixture-")
        cls.info = keygen(cls.fixture, ["alice", "bob", "carol", "dave"])
        for who, names in (("alice", ["alice"]), ("bob", ["bob"])):
            d = os.path.join(cls.fixture, who)
            os.mkdir(d)
            keygen(d, ["alice", "bob", "carol", "dave"], secret_names=names)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.fixture, ignore_errors=True)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="wx-pgp-")
        self.pgppath = os.path.join(self.dir, "pgp")
        os.mkdir(self.pgppath)
        for name in ("pubring.pgp", "secring.pgp"):
            shutil.copy(os.path.join(self.fixture, name), self.pgppath)
        with open(os.path.join(self.pgppath, "CONFIG.TXT"), "w") as f:
            f.write('MyName = "Alice"\r\n')
        self.work = os.path.join(self.dir, "work")
        os.mkdir(self.work)
        self.write("WENDAX.TMP", TEXT)
        self.tmp = os.path.join(self.dir, "tmp")
        os.mkdir(self.tmp)
        self.gpg = Gpg(os.path.join(self.dir, "gnupg"), self.ring("pubring.pgp"),
                       self.ring("secring.pgp"))

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def ring(self, name):
        return os.path.join(self.pgppath, name)

    def path(self, name):
        return os.path.join(self.work, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def pgp(self, *args, pgppath=None, env=None):
        e = dict(os.environ, PGPPATH=pgppath or self.pgppath, TMPDIR=self.tmp)
        e.pop("PGPPASS", None)
        e.update(env or {})
        r = subprocess.run([PGP, *args], cwd=self.work, capture_output=True, env=e,
                           stdin=subprocess.DEVNULL, start_new_session=True, timeout=60)
        return r.returncode, r.stdout.decode("latin-1") + r.stderr.decode("latin-1")

    def pgp_on_terminal(self, args, answers, prompt=b"? ", enter=True, rows=None, when=None):
        """Runs wendax-pgp on a pseudo-terminal of its own and answers each question
        (a prompt ending in '? ', or the given prompt or prompts) in turn: a line, or a key alone
        when not enter. rows sets the terminal's height (80 columns). when: (text, action):
        action(pid) is called once text has been shown."""
        pid, fd = pty.fork()
        if pid == 0:
            if rows:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, 80, 0, 0))
            os.chdir(self.work)
            env = dict(os.environ, PGPPATH=self.pgppath, TMPDIR=self.tmp)
            env.pop("PGPPASS", None)
            os.execve(PGP, [PGP, *args], env)
        prompts = prompt if isinstance(prompt, tuple) else (prompt,)
        output, answers = b"", list(answers)
        deadline = time.time() + 60
        asked = 0
        quiet_since = time.time()
        while time.time() < deadline:
            r, _, _ = select.select([fd], [], [], 0.2)
            if r:
                try:
                    chunk = os.read(fd, 4096)
                except OSError:
                    break
                if not chunk:
                    break
                output += chunk
            if when and when[0] in output:
                when[1](pid)
                when = None
            if prompt is None:
                # gpg1's own dialogue: answer once the program has been quiet a moment.
                if not r and answers and time.time() - quiet_since > 0.3:
                    os.write(fd, answers.pop(0).encode() + b"\n")
                    quiet_since = time.time()
                elif r:
                    quiet_since = time.time()
            elif sum(output.count(p) for p in prompts) > asked and answers:
                asked += 1
                os.write(fd, answers.pop(0).encode() + (b"\n" if enter else b""))
        _, status = os.waitpid(pid, 0)
        os.close(fd)
        return os.waitstatus_to_exitcode(status), output.decode("latin-1")


class KeyringGeneratorTest(PgpCase):
    def test_pgpdump_reads_every_packet_with_chosen_headers_and_trust(self):
        pub = os.path.join(self.fixture, "pubring.pgp")
        dump = subprocess.run(["pgpdump", "-i", pub], capture_output=True, text=True, check=True)
        self.assertEqual(dump.stdout.count("Public Key Packet"), 4)
        self.assertEqual(dump.stdout.count("Ver 3 - old"), 4 + 6)  # keys and self-signatures
        self.assertEqual(dump.stdout.count("User ID Packet"), 6)
        self.assertIn("Trust - 87", dump.stdout)
        self.assertIn("Trust - 05 00", dump.stdout)
        self.assertIn("Trust - 02", dump.stdout)
        with open(pub, "rb") as f:
            data = f.read()
        # The key packets start with the one-, two- and four-byte length headers.
        ctbs = []
        pos = 0
        while pos < len(data):
            ctb = data[pos]
            n = {0: 1, 1: 2, 2: 4}[ctb & 3]
            length = int.from_bytes(data[pos + 1:pos + 1 + n], "big")
            if (ctb >> 2) & 15 == 6:
                ctbs.append(ctb)
            pos += 1 + n + length
        self.assertEqual(pos, len(data))
        self.assertEqual(ctbs, [0x98, 0x99, 0x99, 0x9A])
        sec = subprocess.run(["pgpdump", os.path.join(self.fixture, "secring.pgp")],
                             capture_output=True, text=True, check=True).stdout
        self.assertEqual(sec.count("Secret Key Packet"), 2)
        self.assertNotIn("Trust Packet", sec)

    def test_gpg1_verifies_self_signatures_key_ids_and_fingerprints(self):
        pub = os.path.join(self.fixture, "pubring.pgp")
        g = Gpg(os.path.join(self.dir, "judge"), pub, os.path.join(self.fixture, "secring.pgp"))
        out = g.run("--with-colons", "--fixed-list-mode", "--fingerprint", "--check-sigs",
                    check=True).stdout.decode()
        sigs = [l.split(":") for l in out.splitlines() if l.startswith("sig:")]
        self.assertEqual(len(sigs), 6)
        self.assertTrue(all(s[1] == "!" for s in sigs), out)
        listed = {l.split(":")[4] for l in out.splitlines() if l.startswith("pub:")}
        fprs = {l.split(":")[9] for l in out.splitlines() if l.startswith("fpr:")}
        # Independent of the generator: take n and e from pgpdump's integer dump.
        dump = subprocess.run(["pgpdump", "-i", pub], capture_output=True, text=True).stdout
        moduli = re.findall(r"RSA n\((\d+) bits\) - ([0-9a-f ]+)", dump)
        exps = re.findall(r"RSA e\(\d+ bits\) - ([0-9a-f ]+)", dump)
        self.assertEqual(len(moduli), 4)
        bits = [int(b) for b, _ in moduli]
        self.assertEqual(bits, [512, 1021, 768, 600])
        for (b, n_hex), e_hex in zip(moduli, exps):
            n = bytes.fromhex(n_hex.replace(" ", ""))
            e = bytes.fromhex(e_hex.replace(" ", ""))
            self.assertIn(n[-8:].hex().upper(), listed)  # gpg1's key ID: the end of n
            self.assertIn(hashlib.md5(n + e).hexdigest().upper(), fprs)
        secret = g.run("--with-colons", "--list-secret-keys", check=True).stdout.decode()
        self.assertEqual(secret.count("\nsec:") + secret.startswith("sec:"), 2)

    def test_same_seed_gives_the_same_keyring(self):
        other = os.path.join(self.dir, "again")
        os.mkdir(other)
        keygen(other, ["alice", "bob", "carol", "dave"])
        self.assertEqual(sha(os.path.join(other, "pubring.pgp")),
                         sha(os.path.join(self.fixture, "pubring.pgp")))
        self.assertEqual(sha(os.path.join(other, "secring.pgp")),
                         sha(os.path.join(self.fixture, "secring.pgp")))


class MessageTest(PgpCase):
    def test_clear_signature_verifies_and_gives_back_the_text(self):
        code, out = self.pgp("-sat", "+clearsig=on", "WENDAX.TMP", "-o", "msg.asc", "-u", "Alice")
        self.assertEqual(code, 0, out)
        signed = self.read("msg.asc")
        self.assertTrue(signed.startswith(b"-----BEGIN PGP SIGNED MESSAGE-----\n"))
        self.assertIn(b"\nVersion: ", signed)
        self.assertIn(b"this is a signed line.", signed)
        r = self.gpg.run("--verify", self.path("msg.asc"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn(b"GOODSIG " + self.info["alice"]["keyid64"].encode(), r.stderr)
        sig = subprocess.run(["pgpdump", self.path("msg.asc")], capture_output=True, text=True)
        self.assertIn("Ver 3 - old", sig.stdout)
        self.assertIn("MD5", sig.stdout)
        code, out = self.pgp("msg.asc", "-o", "plain.asc")
        self.assertEqual(code, 0, out)
        self.assertIn('Good signature from user "' + ALICE + '".', out)
        self.assertEqual(self.read("plain.asc").replace(b"\r\n", b"\n"), TEXT.replace(b"\r\n", b"\n"))

    def test_tampered_clear_signature_gives_the_bad_signature_lines(self):
        self.pgp("-sat", "+clearsig=on", "WENDAX.TMP", "-o", "msg.asc", "-u", "Alice")
        self.write("bad.asc", self.read("msg.asc").replace(b"signed line", b"forged line"))
        code, out = self.pgp("bad.asc", "-o", "bad.out")
        self.assertEqual(code, 30, out)
        lines = out.splitlines()
        at = [i for i, l in enumerate(lines) if l.startswith("Bad signature from user")]
        self.assertEqual(len(at), 1, out)
        self.assertEqual(lines[at[0]], 'Bad signature from user "' + ALICE + '".')
        self.assertRegex(lines[at[0] + 1],
                         r"^Signature made \d{4}/\d\d/\d\d \d\d:\d\d GMT using 512-bit key, key ID "
                         + self.info["alice"]["keyid"] + "$")
        self.assertNotIn("Good signature", out)

    def test_signed_message_in_pgp2_form_verifies(self):
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "msg.asc", "-u", "Alice")
        self.assertEqual(code, 0, out)
        armored = self.read("msg.asc")
        self.assertTrue(armored.startswith(b"-----BEGIN PGP MESSAGE-----\nVersion: "))
        dump = subprocess.run(["pgpdump", self.path("msg.asc")], capture_output=True, text=True)
        packets = re.findall(r"^Old: (.*?) Packet", dump.stdout, re.M)
        self.assertEqual(packets, ["Signature", "Literal Data"])
        self.assertIn("Ver 3 - old", dump.stdout)
        r = self.gpg.run("--decrypt", "-o", self.path("gpg.out"), self.path("msg.asc"))
        self.assertIn(b"GOODSIG", r.stderr)
        self.assertEqual(self.read("gpg.out"), TEXT)
        code, out = self.pgp("msg.asc", "-o", "back.asc")
        self.assertEqual(code, 0, out)
        self.assertEqual(self.read("back.asc"), TEXT)

    def test_encryption_to_two_recipients_decrypts_with_each_secret_key(self):
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "msg.asc", "0x" + self.info["alice"]["keyid"],
                             "0x" + self.info["bob"]["keyid"])
        self.assertEqual(code, 0, out)
        dump = subprocess.run(["pgpdump", self.path("msg.asc")], capture_output=True, text=True)
        self.assertEqual(dump.stdout.count("Public-Key Encrypted Session Key Packet"), 2)
        for who in ("alice", "bob"):
            only = os.path.join(self.fixture, who)
            code, out = self.pgp("msg.asc", "-o", who + ".out", pgppath=only)
            self.assertEqual(code, 0, out)
            self.assertEqual(self.read(who + ".out"), TEXT)
            g = Gpg(os.path.join(self.dir, "g-" + who), os.path.join(only, "pubring.pgp"),
                    os.path.join(only, "secring.pgp"))
            r = g.run("--decrypt", "-o", self.path(who + ".gpg"), self.path("msg.asc"))
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(self.read(who + ".gpg"), TEXT)

    def test_sign_and_encrypt_decrypts_and_verifies(self):
        code, out = self.pgp("-sea", "WENDAX.TMP", "-o", "msg.asc", "-u", "Alice", "0x" + self.info["bob"]["keyid"])
        self.assertEqual(code, 0, out)
        self.assertTrue(self.read("msg.asc").startswith(b"-----BEGIN PGP MESSAGE-----\nVersion: "))
        bob = os.path.join(self.fixture, "bob")
        g = Gpg(os.path.join(self.dir, "g-bob"), os.path.join(bob, "pubring.pgp"),
                os.path.join(bob, "secring.pgp"))
        r = g.run("--decrypt", "-o", self.path("gpg.out"), self.path("msg.asc"))
        self.assertIn(b"GOODSIG " + self.info["alice"]["keyid64"].encode(), r.stderr)
        self.assertEqual(self.read("gpg.out"), TEXT)
        code, out = self.pgp("msg.asc", "-o", "plain.asc", pgppath=bob)
        self.assertEqual(code, 0, out)
        self.assertIn('Good signature from user "' + ALICE + '".', out)
        self.assertEqual(self.read("plain.asc"), TEXT)

    def test_binary_encryption_of_a_file_in_place_keeps_every_byte_and_its_name(self):
        # gpg1 reads such a message where it is (through a link): bytes no text holds, a
        # file in another folder, with and without armor, and a message that is a link.
        data = bytes(range(256)) * 40 + b"\r\n\x00\x1a end"
        os.mkdir(self.path("sub"))
        self.write("sub/BIN.DAT", data)
        os.symlink("sub/BIN.DAT", self.path("LINK.DAT"))
        bob = os.path.join(self.fixture, "bob")
        g = Gpg(os.path.join(self.dir, "g-bob"), os.path.join(bob, "pubring.pgp"),
                os.path.join(bob, "secring.pgp"))
        for args, name in ((["-e"], "BIN.DAT"), (["-ea"], "BIN.DAT"), (["-e"], "LINK.DAT")):
            with self.subTest(args=args, name=name):
                source = "sub/BIN.DAT" if name == "BIN.DAT" else name
                code, out = self.pgp(*args, source, "-o", "msg.out", "0x" + self.info["bob"]["keyid"])
                self.assertEqual(code, 0, out)
                armored = self.read("msg.out").startswith(b"-----BEGIN PGP MESSAGE-----")
                self.assertEqual(armored, args == ["-ea"])
                r = g.run("--decrypt", "-o", self.path("plain.out"), self.path("msg.out"))
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(self.read("plain.out"), data)
                self.assertRegex(r.stderr, rb"PLAINTEXT 62 \d+ " + name.encode())
                self.assertEqual(self.read("sub/BIN.DAT"), data)
                self.assertEqual(os.listdir(self.tmp), [])
                os.unlink(self.path("msg.out"))

    def test_reading_commands_leave_the_rings_and_their_folder_as_they_were(self):
        def state():
            return {n: (sha(self.ring(n)), os.stat(self.ring(n)).st_mtime_ns)
                    for n in sorted(os.listdir(self.pgppath))}
        before = state()
        shutil.copy(self.ring("pubring.pgp"), self.path("other.pgp"))
        runs = [["-sat", "+clearsig=on", "WENDAX.TMP", "-o", "c.asc"],
                ["-sea", "WENDAX.TMP", "-o", "e.asc", "0x" + self.info["alice"]["keyid"]],
                ["c.asc", "-o", "c.out"], ["e.asc", "-o", "e.out"], ["-kvc", "Alice"], ["-kc", "Bob"],
                # a ring named without a folder is the one in the current directory
                ["-kv", "Dave", "other.pgp"]]
        for args in runs:
            with self.subTest(args=args):
                code, out = self.pgp("+batchmode", *args)
                self.assertEqual(code, 0, out)
        self.assertIn("Dave (work)", out)
        self.assertIn('Good signature from user "%s".' % ALICE, self.pgp("e.asc", "-o", "f.out")[1])
        self.assertEqual(state(), before)

    def test_recipients_are_found_by_every_name_among_both_versions_of_key(self):
        # A version-4 key beside the version-3 ones, its encryption on a subkey.
        params = ("Key-Type: RSA\nKey-Length: 1024\nSubkey-Type: RSA\nSubkey-Length: 1024\n"
                  "Name-Real: Neu Nutzer\nName-Email: neu@example.org\nExpire-Date: 0\n%commit\n")
        self.write("params", params.encode())
        self.gpg.run("--trust-model", "pgp", "--gen-key", self.path("params"), check=True)
        rows = self.gpg.run("--with-colons", "--fixed-list-mode", "--fingerprint", "--list-keys",
                            "Neu Nutzer", check=True).stdout.decode().splitlines()
        keyid = next(r.split(":")[4] for r in rows if r.startswith("pub:"))
        subkey = next(r.split(":")[4] for r in rows if r.startswith("sub:"))
        fingerprint = next(r.split(":")[9] for r in rows if r.startswith("fpr:"))
        neu = "Neu Nutzer <neu@example.org>"
        bob = self.info["bob"]
        cases = (("neu NUTZER", neu), ("0x" + keyid[-8:], neu), ("0x" + keyid, neu),
                 ("0x" + fingerprint, neu), ("0x" + bob["keyid"], BOB),
                 ("0x" + bob["keyid64"], BOB), ("0x" + bob["fingerprint"], BOB), ("BOB", BOB))
        for n, (name, who) in enumerate(cases):
            with self.subTest(name=name):
                code, out = self.pgp("+batchmode", "-ea", "WENDAX.TMP", "-o", str(n), name)
                self.assertEqual(code, 0, out)
                self.assertIn("Key for user ID: " + who + "\n", out)
                self.assertEqual(out.count("Key for user ID: "), 1, out)
        # A subkey's ID names no key, as PGP took it; neither does a name no key holds.
        for name in ("0x" + subkey, "Nobody"):
            with self.subTest(name=name):
                code, out = self.pgp("+batchmode", "-ea", "WENDAX.TMP", "-o", "x", name)
                self.assertEqual(code, 21, out)
                self.assertIn("Key matching userid '%s' not found in file '%s'." %
                              (name, self.ring("pubring.pgp")), out)

    def test_recipient_list_file(self):
        self.write("pgpusers.lst", b"0x%s\r\n\r\n0x%s\r\n" % (self.info["bob"]["keyid"].encode(),
                                                            self.info["carol"]["keyid"].encode()))
        code, out = self.pgp("-ea", "+batchmode", "WENDAX.TMP", "-o", "msg.asc", "-@pgpusers.lst")
        self.assertEqual(code, 0, out)
        dump = subprocess.run(["pgpdump", self.path("msg.asc")], capture_output=True, text=True).stdout
        self.assertIn(self.info["bob"]["keyid64"], dump.upper())
        self.assertIn(self.info["carol"]["keyid64"], dump.upper())
        code, out = self.pgp("msg.asc", "-o", "plain.asc", pgppath=os.path.join(self.fixture, "bob"))
        self.assertEqual((code, self.read("plain.asc")), (0, TEXT), out)

    def test_missing_keys_give_pgp_codes(self):
        cases = [
            (["-sa", "WENDAX.TMP", "-o", "x.asc", "-u", "Carol"], 20, "not found in file"),
            (["-sea", "WENDAX.TMP", "-o", "x.asc", "-u", "Nobody", "Bob"], 20, "not found in file"),
            (["-ea", "WENDAX.TMP", "-o", "x.asc", "0x12345678"], 21, "not found in file"),
            (["-ea", "WENDAX.TMP", "-o", "x.asc", "Bob", "Mallory"], 21, "'Mallory'"),
        ]
        for args, want, text in cases:
            with self.subTest(args=args):
                code, out = self.pgp(*args)
                self.assertEqual(code, want, out)
                self.assertIn(text, out)
                self.assertFalse(os.path.exists(self.path("x.asc")))
        # A message only Carol can read: no secret key for it here.
        self.pgp("-ea", "WENDAX.TMP", "-o", "carol.asc", "Carol")
        code, out = self.pgp("carol.asc", "-o", "plain.asc")
        self.assertEqual(code, 31, out)
        self.assertIn("You do not have the secret key needed to decrypt this file.", out)

    def test_keyrings_and_config_found_in_any_letter_case(self):
        os.rename(self.ring("pubring.pgp"), self.ring("PUBRING.PGP"))
        os.rename(self.ring("secring.pgp"), self.ring("SecRing.Pgp"))
        code, out = self.pgp("-sea", "WENDAX.TMP", "-o", "msg.asc", "-u", " ", "Bob")
        self.assertEqual(code, 0, out)
        self.assertIn("Key for user ID: " + ALICE, out)  # a blank user ID matches the first
        os.remove(self.ring("SecRing.Pgp"))
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "x.asc")
        self.assertEqual(code, 2, out)
        self.assertIn("does not exist", out)

    def test_signature_by_an_unknown_key_is_reported_and_the_text_kept(self):
        eve = os.path.join(self.dir, "eve")
        os.mkdir(eve)
        keygen(eve, ["eve"])  # no config.txt: the first secret key signs
        code, out = self.pgp("-sat", "+clearsig=on", "WENDAX.TMP", "-o", "eve.asc", pgppath=eve)
        self.assertEqual(code, 0, out)
        self.assertIn("Key for user ID: " + EVE, out)
        code, out = self.pgp("eve.asc", "-o", "plain.asc")
        self.assertEqual(code, 0, out)
        self.assertIn("can't check signature integrity", out)
        self.assertNotIn("Good signature", out)
        self.assertEqual(self.read("plain.asc").replace(b"\r\n", b"\n"), TEXT.replace(b"\r\n", b"\n"))

    def test_help_documents_the_exit_codes(self):
        code, out = self.pgp("--help")
        self.assertEqual(code, 0)
        for n in ("20", "21", "30", "31", "11", "5", "2"):
            self.assertRegex(out, r"\n +%s  \w" % n)


class ProtectedKeyCase(PgpCase):
    """Alice's secret key protected by a pass phrase."""
    PASS = "Correct horse 1996"

    def setUp(self):
        super().setUp()
        # gpg1 protects Alice's secret key; the generator writes unprotected ones only.
        r = subprocess.run(
            ["gpg1", "--homedir", os.path.join(self.dir, "gnupg"), "--no-options",
             "--no-default-keyring", "--keyring", self.ring("pubring.pgp"), "--secret-keyring",
             self.ring("secring.pgp"), "--allow-weak-digest-algos", "--batch", "--no-tty",
             "--command-fd", "0", "--passphrase-fd", "3", "--status-fd", "2", "--edit-key", self.info["alice"]["keyid"]],
            input=b"passwd\nsave\n", pass_fds=(self.pass_pipe(),), capture_output=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        os.close(3)
        self.assertIn(b"NEED_PASSPHRASE_SYM", r.stderr)

    def pass_pipe(self):
        rd, wr = os.pipe()
        os.write(wr, self.PASS.encode() + b"\n")
        os.close(wr)
        if rd != 3:
            os.dup2(rd, 3)
            os.close(rd)
        return 3

    def assertNoTrace(self):
        self.assertEqual(os.listdir(self.tmp), [])  # the scratch home is gone
        for root, _, files in os.walk(self.dir):
            for f in files:
                with open(os.path.join(root, f), "rb") as fh:
                    self.assertNotIn(self.PASS.encode(), fh.read(), f)


class PassPhraseTest(ProtectedKeyCase):
    def test_pass_phrase_from_option_environment_and_terminal(self):
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "a.asc", "-u", "Alice", "-z", self.PASS)
        self.assertEqual(code, 0, out)
        code, out = self.pgp("-sea", "WENDAX.TMP", "-o", "b.asc", "-u", "Alice", "Alice",
                             env={"PGPPASS": self.PASS})
        self.assertEqual(code, 0, out)
        code, out = self.pgp_on_terminal(["b.asc", "-o", "b.out"], [self.PASS], prompt=b"pass phrase: ")
        self.assertEqual(code, 0, out)
        self.assertIn("You need a pass phrase to unlock your RSA secret key.", out)
        self.assertIn('Good signature from user "' + ALICE + '".', out)
        self.assertNotIn(self.PASS, out)  # typed without echo
        self.assertEqual(self.read("b.out"), TEXT)
        self.assertNoTrace()

    def test_ctrl_c_at_the_prompt_is_an_interrupt(self):
        code, out = self.pgp_on_terminal(["-sa", "WENDAX.TMP", "-o", "a.asc"], ["\x03"],
                                         prompt=b"pass phrase: ")
        self.assertEqual(code, 6, out)
        self.assertFalse(os.path.exists(self.path("a.asc")))
        self.assertNoTrace()

    def test_bad_pass_phrase_gives_pgp_codes(self):
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "a.asc", "-u", "Alice", "-z", "wrong", "+batchmode")
        self.assertEqual(code, 20, out)
        self.assertIn("Bad pass phrase", out)
        self.assertFalse(os.path.exists(self.path("a.asc")))
        self.pgp("-ea", "WENDAX.TMP", "-o", "e.asc", "Alice")
        code, out = self.pgp_on_terminal(["e.asc", "-o", "e.out"], ["no", "nope", "never", "not"],
                                         prompt=b"pass phrase: ")
        self.assertEqual(code, 31, out)
        self.assertFalse(os.path.exists(self.path("e.out")))
        self.assertNoTrace()


class KeyFileTest(PgpCase):
    def key_file(self, names, armored=True):
        d = os.path.join(self.dir, "offer")
        os.makedirs(d, exist_ok=True)
        keygen(d, names)
        g = Gpg(os.path.join(self.dir, "g-offer"), os.path.join(d, "pubring.pgp"),
                os.path.join(d, "secring.pgp"))
        return g.run(*(["--armor"] if armored else []), "--export", check=True).stdout

    def listed(self):
        out = self.gpg.run("--with-colons", "--list-keys", check=True).stdout.decode()
        return [l.split(":")[4] for l in out.splitlines() if l.startswith("pub:")]

    def test_confirmed_import_keeps_every_key(self):
        before = self.listed()
        self.write("WENDAX.TMP", self.key_file(["eve", "bob"]))
        code, out = pgp_run = self.pgp_on_terminal(["WENDAX.TMP"], ["y"])
        self.assertEqual(code, 0, out)
        self.assertIn("Key fingerprint =  ", out)
        self.assertIn("already in key ring", out)
        self.assertEqual(out.count("(y/N)? "), 1)  # Bob is there already: one question
        after = self.listed()
        self.assertEqual(set(after), set(before) | {self.info_eve()})
        self.assertTrue(os.path.exists(self.ring("pubring.bak")))
        r = self.gpg.run("--check-sigs", check=True)
        self.assertNotIn(b"BADSIG", r.stderr)

    def info_eve(self):
        d = os.path.join(self.dir, "offer")
        out = subprocess.run([sys.executable, KEYGEN, "--json", os.path.join(d, "keys.json"), "--info"],
                             capture_output=True, text=True, check=True).stdout
        return json.loads(out.splitlines()[0])["keyid64"]

    def test_declined_import_leaves_the_keyring_byte_for_byte(self):
        before = sha(self.ring("pubring.pgp"))
        self.write("WENDAX.TMP", self.key_file(["eve"]))
        code, out = self.pgp_on_terminal(["WENDAX.TMP"], ["n"])
        self.assertEqual(code, 0, out)
        self.assertIn("unchanged", out)
        self.assertEqual(sha(self.ring("pubring.pgp")), before)
        code, out = self.pgp("WENDAX.TMP", "+batchmode")  # batch mode takes the default: no
        self.assertEqual(sha(self.ring("pubring.pgp")), before)

    def twin_of(self, who, uid):
        """A real RSA key whose 32-bit key ID is that of who's key: n's low 32 bits are
        chosen through q, whose low 32 bits make p * q end in the same digits."""
        import importlib.util
        import random
        spec = importlib.util.spec_from_file_location("make_keyring", KEYGEN)
        mk = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(mk)
        target = int(self.info[who]["keyid"], 16)
        rng = random.Random("twin/" + who)
        bits, e = 1024, 17
        p = mk.random_prime(bits // 2, e, rng)
        low = (target * pow(p, -1, 1 << 32)) % (1 << 32)
        while True:
            q = (rng.getrandbits(bits // 2) | (3 << (bits // 2 - 2))) & ~0xFFFFFFFF | low
            if (q - 1) % e and mk.is_probable_prime(q, rng):
                break
        if p > q:
            p, q = q, p
        n = p * q
        d = pow(e, -1, (p - 1) * (q - 1))
        k = {"n": n, "e": e, "d": d, "p": p, "q": q, "u": pow(p, -1, q),
             "created": 800000000, "userids": [uid.encode()], "selfsig": True, "secret": False,
             "public": True, "key_trust": bytes([5]), "uid_trust": bytes([3]),
             "sig_trust": bytes([0x87]), "key_header": 1, "uid_header": 0, "sig_header": 1,
             "trust_header": 0}
        self.assertEqual(mk.info(k)["keyid"], self.info[who]["keyid"])
        return mk.public_packets(k), mk.info(k)

    def test_key_with_the_short_id_of_another_is_shown_with_both_fingerprints(self):
        twin, twin_info = self.twin_of("bob", "Bob <bob@evil.example>")
        before = sha(self.ring("pubring.pgp"))
        self.write("WENDAX.TMP", twin)
        code, out = self.pgp_on_terminal(["WENDAX.TMP"], ["n"])
        self.assertEqual(code, 0, out)
        warning = out.index("DIFFERENT key")
        self.assertLess(warning, out.index("(y/N)? "))
        for fpr in (twin_info["fingerprint"], self.info["bob"]["fingerprint"]):
            spaced = " ".join(fpr[i:i + 2] for i in range(0, 16, 2))
            self.assertIn(spaced, out)
        self.assertIn("Bob <bob@evil.example>", out)
        self.assertEqual(sha(self.ring("pubring.pgp")), before)
        # Confirmed, the twin is added beside Bob's key, which stays.
        code, out = self.pgp_on_terminal(["WENDAX.TMP"], ["y"])
        self.assertEqual(code, 0, out)
        self.assertIn(twin_info["keyid64"], self.listed())
        self.assertIn(self.info["bob"]["keyid64"], self.listed())

    def test_key_remove_and_view(self):
        code, out = self.pgp("-kvcm")
        self.assertEqual(code, 0, out)
        self.assertIn("4 matching keys found.", out)
        fp = self.info["bob"]["fingerprint"]
        pairs = [fp[i:i + 2] for i in range(0, 32, 2)]
        self.assertIn("Key fingerprint =  " + " ".join(pairs[:8]) + "  " + " ".join(pairs[8:]), out)
        self.assertIn("\npub  1021/" + self.info["bob"]["keyid"] + " 1996/01/01 " + BOB + "\n", out)
        self.assertIn("\n" + " " * 30 + "Dave (work)\n", out)
        code, out = self.pgp_on_terminal(["-kr", "Carol"], ["y"])
        self.assertEqual(code, 0, out)
        listed = self.listed()
        self.assertNotIn(self.info["carol"]["keyid64"], listed)
        self.assertEqual(len(listed), 3)
        for name in ("Nobody", ""):
            code, out = self.pgp("-kr", name)
            self.assertEqual(code, 11, out)
        self.assertEqual(len(self.listed()), 3)

    def test_key_check(self):
        code, out = self.pgp("-kcm")
        self.assertEqual(code, 0, out)
        self.assertEqual(out.count("sig!"), 6)


class KeyCommandTest(PgpCase):
    def test_generate_makes_a_version_4_key_and_keeps_the_old_ones(self):
        before = set(self.listed())
        code, out = self.pgp_on_terminal(
            ["-kg"], ["1", "Gen Test <gen@example.org>", "gen pass", "gen pass"],
            prompt=(b"1, 2 or 3: ", b"public key: \r\n", b"pass phrase: ", b"again: "))
        self.assertEqual(code, 0, out)
        self.assertIn("Key generation completed.", out)
        self.assertIn("OpenPGP version-4 key", out)
        self.assertIn("PGP 2.x users cannot read it", out)
        after = set(self.listed())
        self.assertTrue(before < after and len(after) == len(before) + 1)
        dump = subprocess.run(["pgpdump", self.ring("pubring.pgp")], capture_output=True, text=True)
        self.assertIn("Ver 4 - new", dump.stdout)
        self.assertIn("Gen Test <gen@example.org>", dump.stdout)
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "g", "-u", "Gen Test", "-z", "gen pass")
        self.assertEqual(code, 0, out)

    def test_certify_adds_a_version_3_signature(self):
        code, out = self.pgp_on_terminal(["-ks", CAROL, "-u", "Alice"], ["y"])
        self.assertEqual(code, 0, out)
        r = self.gpg.run("--with-colons", "--check-sigs", CAROL, check=True).stdout.decode()
        sigs = [l.split(":") for l in r.splitlines() if l.startswith("sig:")]
        self.assertEqual(sorted(s[4] for s in sigs),
                         sorted([self.info["carol"]["keyid64"], self.info["alice"]["keyid64"]]))
        self.assertTrue(all(s[1] == "!" for s in sigs), r)
        dump = subprocess.run(["pgpdump", self.ring("pubring.pgp")], capture_output=True, text=True)
        versions = re.findall(r"Signature Packet.*\n\s+Ver (\d)", dump.stdout)
        self.assertEqual(versions, ["3"] * 7)  # six self-signatures and Alice's on Carol
        code, out = self.pgp("-ks", "Nobody", "-u", "Alice")
        self.assertEqual(code, 11, out)
        # Now take Alice's certificate off again: keep the self-signature, drop hers.
        before = sha(self.ring("pubring.pgp"))
        code, out = self.pgp_on_terminal(["-krs", CAROL], ["n", "n"])
        self.assertEqual((code, sha(self.ring("pubring.pgp"))), (0, before), out)
        code, out = self.pgp_on_terminal(["-krs", CAROL], ["n", "y"])
        self.assertEqual(code, 0, out)
        self.assertIn("has 2 signature(s)", out)
        r = self.gpg.run("--with-colons", "--check-sigs", CAROL, check=True).stdout.decode()
        sigs = [l.split(":") for l in r.splitlines() if l.startswith("sig:")]
        self.assertEqual([(s[1], s[4]) for s in sigs], [("!", self.info["carol"]["keyid64"])])

    def test_edit_adds_a_user_id_and_sets_a_pgp2_pass_phrase(self):
        code, out = self.pgp_on_terminal(
            ["-ke", "Alice"], ["y", "Alice Second <alice2@example.org>", "y", "new pass", "new pass"],
            prompt=None)
        self.assertEqual(code, 0, out)
        self.assertIn("Current user ID: " + ALICE, out)
        self.assertNotIn(": new pass", out)  # not echoed
        r = self.gpg.run("--with-colons", "--check-sigs", "alice2", check=True).stdout.decode()
        self.assertIn("Alice Second <alice2@example.org>", r)
        self.assertTrue(all(l.split(":")[1] == "!" for l in r.splitlines() if l.startswith("sig:")), r)
        dump = subprocess.run(["pgpdump", self.ring("secring.pgp")], capture_output=True, text=True)
        self.assertIn("Simple string-to-key for IDEA", dump.stdout)  # as PGP 2.x protects keys
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "a.asc", "-z", "new pass")
        self.assertEqual(code, 0, out)
        # +batchmode asks nothing: without a pass phrase given it ends with code 4.
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "b.asc", "+batchmode")
        self.assertEqual(code, 4, out)
        self.assertIn("A pass phrase is needed, but +batchmode is set", out)
        before = sha(self.ring("secring.pgp"))
        code, out = self.pgp_on_terminal(["-ke", "Alice"], ["n", "n"])
        self.assertEqual(code, 0, out)
        self.assertEqual(sha(self.ring("secring.pgp")), before)
        code, out = self.pgp("-ke", "Carol")  # no secret key
        self.assertEqual(code, 11, out)

    def test_certify_a_key_of_two_user_ids_signs_both(self):
        info = keygen(self.pgppath, ["alice", "frank"], secret_names=["alice"])
        frank = "Frank <frank@example.org>"
        code, out = self.pgp_on_terminal(["-ks", frank, "-u", "Alice"], ["y"])
        self.assertEqual(code, 0, out)
        self.assertEqual(out.count("(y/N)? "), 1)  # one question for the whole key
        self.assertIn("Frank (home)", out)
        self.assertIn("Key signature certificate added.", out)
        r = self.gpg.run("--with-colons", "--fixed-list-mode", "--check-sigs", "frank@",
                         check=True).stdout.decode()
        signed, uid = {}, None
        for f in (l.split(":") for l in r.splitlines()):
            if f[0] == "uid":
                uid = f[9]
            elif f[0] == "sig" and f[1] == "!":
                signed.setdefault(uid, set()).add(f[4])
        both = {info["frank"]["keyid64"], info["alice"]["keyid64"]}
        self.assertEqual(signed, {frank: both, "Frank (home)": both}, r)
        # Once more: Alice has certified every user ID already, which is an error.
        before = sha(self.ring("pubring.pgp"))
        code, out = self.pgp_on_terminal(["-ks", frank, "-u", "Alice"], ["y"])
        self.assertEqual(code, 18, out)
        self.assertIn("already signed", out)
        self.assertEqual(sha(self.ring("pubring.pgp")), before)

    listed = KeyFileTest.listed


class KeyMenuCommandTest(PgpCase):
    """The key commands as the key menu runs them (the picked key's first user ID in one
    argument), on Bob's PGP 2.x key and on Vera's version-4 key that gpg1 made."""

    VERA = "Vera Four <vera@example.org>"

    def setUp(self):
        super().setUp()
        params = os.path.join(self.dir, "vera.params")
        with open(params, "w") as f:
            f.write("Key-Type: RSA\nKey-Length: 1024\nSubkey-Type: RSA\nSubkey-Length: 1024\n"
                    "Name-Real: Vera Four\nName-Email: vera@example.org\nExpire-Date: 0\n%commit\n")
        # gpg1 records the new key as ultimately trusted, in a trust database.
        self.gpg.run("--trust-model", "pgp", "--quick-random", "--gen-key", params, check=True)
        out = self.gpg.run("--with-colons", "--list-keys", "vera@", check=True).stdout.decode()
        self.vera_id = [l.split(":")[4] for l in out.splitlines() if l.startswith("pub:")][0]

    def sigs(self, uid):
        """(validity, signer) of each signature on the key's user ID, as gpg1 checks them."""
        r = self.gpg.run("--with-colons", "--fixed-list-mode", "--check-sigs", uid,
                         check=True).stdout.decode()
        out, current = [], None
        for f in (l.split(":") for l in r.splitlines()):
            if f[0] in ("uid", "sub"):
                current = f[9] if f[0] == "uid" else None
            elif f[0] == "sig" and current == uid:
                out.append((f[1], f[4]))
        return out

    def test_certify_remove_signature_edit_remove_on_both_kinds_of_key(self):
        alice, bob = self.info["alice"]["keyid64"], self.info["bob"]["keyid64"]
        cases = [("PGP 2.x key", BOB, bob, self.vera_id, "Vera"),
                 ("version-4 key", self.VERA, self.vera_id, alice, "Alice")]
        for what, uid, own, signer, signer_name in cases:
            with self.subTest(what):
                # Certify: " -ks "I" -u "MyName"".
                code, out = self.pgp_on_terminal(["-ks", uid, "-u", signer_name], ["y"])
                self.assertEqual(code, 0, out)
                self.assertEqual(sorted(self.sigs(uid)), sorted([("!", own), ("!", signer)]))
                # Remove signature: " -krs "I"", keeping the self-signature.
                code, out = self.pgp_on_terminal(["-krs", uid], ["n", "y"])
                self.assertEqual(code, 0, out)
                self.assertEqual(self.sigs(uid), [("!", own)])
                # Edit: " -ke "MyName"", a new user ID and a pass phrase.
                new_uid = uid.split(" <")[0] + " Second <second@example.org>"
                code, out = self.pgp_on_terminal(["-ke", uid], ["y", new_uid, "y", "pw 2", "pw 2"],
                                                 prompt=None)
                self.assertEqual(code, 0, out)
                self.assertEqual(self.sigs(new_uid), [("!", own)])
                code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "x.asc", "-u", new_uid, "-z", "pw 2")
                self.assertEqual(code, 0, out)
                r = self.gpg.run("--verify", self.path("x.asc"))
                self.assertIn(b"GOODSIG", r.stderr)
                os.remove(self.path("x.asc"))
                # Remove: " -kr "I"", from both keyrings.
                code, out = self.pgp_on_terminal(["-kr", uid], ["y", "y"])
                self.assertEqual(code, 0, out)
                pub = self.gpg.run("--with-colons", "--list-keys", check=True).stdout.decode()
                sec = self.gpg.run("--with-colons", "--list-secret-keys", check=True).stdout.decode()
                self.assertNotIn(own, pub)
                self.assertNotIn(own[8:], sec)
                self.assertIn(alice, pub)


class KeyListingTest(PgpCase):
    """-kvm, -kvcm and -kcm page a screenful at a time on a terminal, as the key menu
    runs them without a pause of its own."""

    MORE, DONE = "-- More --", "Done...hit any key"

    def setUp(self):
        super().setUp()
        # Alice (with her secret key) and 29 more: more than a screenful of keys.
        many = [dict(KEYS["alice"], name="alice")] + [
            {"name": f"k{i:02}", "bits": 512, "userids": [f"Key {i:02} <k{i:02}@example.org>"]}
            for i in range(1, 30)]
        keygen_keys(self.pgppath, many)

    def test_listings_stop_after_each_screenful(self):
        # Listing rows: a blank line, the ring, the header, the keys, the count line.
        cases = [("-kvm", 3 + 30 + 1), ("-kvcm", 3 + 2 * 30 + 1), ("-kcm", 3 + 2 * 30 + 1)]
        for option, rows in cases:
            with self.subTest(option):
                pages = -(-rows // 23)
                code, out = self.pgp_on_terminal([option], [" "] * (pages - 1) + ["x"],
                                                 prompt=(self.MORE.encode(), self.DONE.encode()),
                                                 enter=False, rows=25)
                self.assertEqual(code, 0, out)
                screens = out.replace("\r", "").split(self.MORE)
                self.assertEqual(len(screens), pages, out)
                screens[0] = screens[0][screens[0].index("\nKey ring"):]  # after the banner
                for screen in screens[:-1]:
                    self.assertEqual(screen.strip(" ").count("\n"), 23, screen)
                self.assertNotIn("matching keys found", "".join(screens[:-1]))
                self.assertIn("30 matching keys found.\n", screens[-1])
                self.assertTrue(screens[-1].rstrip(" ").endswith(self.DONE), screens[-1])
                self.assertIn("Key 29 <k29@example.org>", screens[-1])

    def test_rows_wrapped_at_80_columns_count_as_two(self):
        # Alice and 11 keys whose lines of 145 characters take two rows each: 3 + 1 + 22
        # rows before the count line, so Wide 10 is the last to begin on the first page.
        wide = [{"name": f"w{i:02}", "bits": 512,
                 "userids": [f"Wide {i:02} " + "x" * 90 + f" <w{i:02}@example.org>"]}
                for i in range(1, 12)]
        keygen_keys(self.pgppath, [dict(KEYS["alice"], name="alice")] + wide)
        code, out = self.pgp_on_terminal(["-kvm"], [" ", " "],
                                         prompt=(self.MORE.encode(), self.DONE.encode()),
                                         enter=False, rows=25)
        self.assertEqual(code, 0, out)
        self.assertEqual(out.count(self.MORE), 1, out)
        first = out.replace("\r", "").split(self.MORE)[0]
        self.assertIn("Wide 10", first)
        self.assertNotIn("Wide 11", first)

    def test_q_or_escape_ends_the_listing(self):
        for key in ("q", "Q", "\x1b"):
            with self.subTest(key=key):
                code, out = self.pgp_on_terminal(["-kvm"], [key], prompt=self.MORE.encode(),
                                                 enter=False, rows=25)
                self.assertEqual(code, 0, out)
                self.assertEqual(out.count(self.MORE), 1, out)
                self.assertNotIn("matching keys found", out)
                self.assertNotIn(self.DONE, out)
                self.assertNotIn("Key 29", out)

    def test_no_paging_into_a_pipe_or_without_m(self):
        code, out = self.pgp("-kvm")
        self.assertEqual(code, 0, out)
        self.assertIn("30 matching keys found.", out)
        self.assertNotIn(self.MORE, out)
        self.assertNotIn(self.DONE, out)
        code, out = self.pgp_on_terminal(["-kv"], [], rows=25)
        self.assertEqual(code, 0, out)
        self.assertIn("30 matching keys found.", out)
        self.assertNotIn(self.MORE, out)

    def test_short_listing_waits_once_at_its_end(self):
        # A screenful or less: no "more", but the key menu's user still gets to read it.
        code, out = self.pgp_on_terminal(["-kvm", "Key 0"], [" "], prompt=self.DONE.encode(),
                                         enter=False, rows=25)
        self.assertEqual(code, 0, out)
        self.assertNotIn(self.MORE, out)
        self.assertIn("9 matching keys found.", out)
        self.assertLess(out.index("9 matching keys found."), out.index(self.DONE))


class BadInputTest(PgpCase):
    def assertRingsUnchanged(self, before):
        self.assertEqual((sha(self.ring("pubring.pgp")), sha(self.ring("secring.pgp"))), before)

    def test_missing_gpg1_names_its_package(self):
        # gnupg1 is only recommended: without it the PGP 2.x keyrings say what to install.
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        code, out = self.pgp("-kv", env={"PATH": bin_dir})
        self.assertNotEqual(code, 0, out)
        self.assertIn("Cannot run gpg1: install the Debian package gnupg1.", out)

    def test_bad_input_gets_a_message_and_a_code(self):
        before = (sha(self.ring("pubring.pgp")), sha(self.ring("secring.pgp")))
        self.write("garbage.lst", b"0x" + self.info["bob"]["keyid"].encode() + b"\r\n\x00\x01\xfe\x07junk\r\n")
        self.write("nokeys.asc", b"-----BEGIN PGP PUBLIC KEY BLOCK-----\nVersion: 2.6.3i\n\n"
                   b"ywtiAAAAAABIZWxsbwo=\n=BAD1\n-----END PGP PUBLIC KEY BLOCK-----\n")
        self.write("empty.asc", b"-----BEGIN PGP PUBLIC KEY BLOCK-----\nVersion: 2.6.3i\n\n"
                   b"=twTO\n-----END PGP PUBLIC KEY BLOCK-----\n")
        self.write("text.txt", b"Just some words.\r\n")
        os.mkfifo(self.path("fifo.pgp"))
        cases = [
            ("recipient list with garbage", ["-ea", "WENDAX.TMP", "-o", "x.asc", "-@garbage.lst"],
             None, 5, "line 2 of recipient list"),
            ("missing recipient list", ["-ea", "WENDAX.TMP", "-o", "x.asc", "-@none.lst"], None, 2,
             "does not exist"),
            ("key block with a bad checksum", ["nokeys.asc"], None, 1, "nokeys.asc"),
            ("key block without keys", ["empty.asc"], None, 1, "No keys found in 'empty.asc'"),
            ("no PGP data at all", ["text.txt"], None, 3, "not a ciphertext, signature, or key file"),
            ("missing input file", ["-sa", "nofile.txt", "-o", "x.asc"], None, 2, "does not exist"),
            ("PGPPATH that does not exist", ["-kvm"], os.path.join(self.dir, "nowhere"), 2,
             "does not exist"),
            ("unknown option", ["-sq", "WENDAX.TMP"], None, 5, "Unknown option letter 'q' in '-sq'."),
            ("unknown long option", ["--frobnicate"], None, 5, "Unknown option: '--frobnicate'."),
            ("a FIFO as keyring", ["-kv", "", "fifo.pgp"], None, 1, "is not a regular file (a FIFO)"),
            ("unknown option alone", ["-q", "WENDAX.TMP"], None, 5, "Unknown option: '-q'."),
            ("unknown keyword", ["-sa", "+frobnicate=on", "WENDAX.TMP"], None, 5, "Unknown keyword"),
            ("unknown key option", ["-kz"], None, 5, "Unknown key option"),
        ]
        for what, args, pgppath, want, text in cases:
            with self.subTest(what):
                code, out = self.pgp(*args, pgppath=pgppath)
                self.assertEqual(code, want, out)
                self.assertIn(text, out)
                self.assertFalse(os.path.exists(self.path("x.asc")))
                self.assertRingsUnchanged(before)

    def fake_gpg1(self, script):
        bin_dir = os.path.join(self.dir, "bin")
        os.makedirs(bin_dir, exist_ok=True)
        fake = os.path.join(bin_dir, "gpg1")
        with open(fake, "w") as f:
            f.write("#!/bin/sh\n" + script)
        os.chmod(fake, 0o755)
        return bin_dir + ":/usr/bin:/bin"

    def test_a_hanging_gpg1_is_stopped_by_ctrl_c(self):
        path = self.fake_gpg1("exec sleep 600\n")
        e = dict(os.environ, PGPPATH=self.pgppath, TMPDIR=self.tmp, PATH=path)
        p = subprocess.Popen([PGP, "-kv"], cwd=self.work, env=e, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, start_new_session=True)
        time.sleep(1)
        p.send_signal(signal.SIGINT)
        try:
            out, _ = p.communicate(timeout=20)
        finally:
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGKILL)  # its own session: it and the fake gpg1
                p.wait()
        self.assertEqual(p.returncode, 6, out)
        self.assertEqual(os.listdir(self.tmp), [])  # its scratch home went too

    def test_gpg1_starts_with_sigpipe_at_its_default(self):
        # The shell that stands in for gpg1 tells which signals it was started ignoring.
        path = self.fake_gpg1('grep SigIgn /proc/$$/status >&2\nexit 2\n')
        code, out = self.pgp("-kv", "+verbose=2", env={"PATH": path})
        mask = int(re.search(r"SigIgn:\s*([0-9a-f]+)", out).group(1), 16)
        self.assertEqual(mask & (1 << (signal.SIGPIPE - 1)), 0, out)

    def test_truncated_keyring(self):
        with open(self.ring("pubring.pgp"), "rb") as f:
            data = f.read()
        with open(self.ring("pubring.pgp"), "wb") as f:
            f.write(data[:len(data) - 40])
        before = (sha(self.ring("pubring.pgp")), sha(self.ring("secring.pgp")))
        for args in (["-kvm"], ["-ea", "WENDAX.TMP", "-o", "x.asc", "Bob"], ["-kr", "Bob", "+force"]):
            with self.subTest(args=args):
                code, out = self.pgp(*args)
                self.assertEqual(code, 1, out)
                self.assertIn("is damaged", out)
                self.assertRingsUnchanged(before)

    def test_rings_swapped_for_fifos_after_their_check_are_not_what_gpg1_reads(self):
        # gpg1 is handed the rings wendax-pgp opened and checked: a FIFO that takes a
        # ring's name just before gpg1 runs neither blocks it nor is read.
        shims = os.path.join(self.dir, "shims")
        os.mkdir(shims)
        rings = [self.ring("pubring.pgp"), self.ring("secring.pgp")]
        # The shim swaps each of the user's rings that gpg1 is given (by name or by
        # descriptor) for a FIFO, the ring itself kept aside.
        with open(os.path.join(shims, "gpg1"), "w") as f:
            f.write("#!/bin/sh\nprev=\nfor a in \"$@\"; do\n"
                    "  case \"$prev\" in --keyring|--secret-keyring)\n"
                    "    r=$(readlink -f \"$a\")\n"
                    "    case \"$r\" in %s|%s) mv \"$r\" \"$r.real\"; mkfifo \"$r\";; esac;;\n"
                    "  esac\n  prev=$a\ndone\nexec %s \"$@\"\n"
                    % (rings[0], rings[1], shutil.which("gpg1")))
        os.chmod(os.path.join(shims, "gpg1"), 0o755)
        env = {"PATH": shims + os.pathsep + os.environ["PATH"]}
        bob = "0x" + self.info["bob"]["keyid"]
        for args, says in ((["-ea", "WENDAX.TMP", "-o", "x.asc", bob], "Transport armor file: x.asc"),
                           (["-kvc", bob], "1 matching key found."),
                           (["-sa", "WENDAX.TMP", "-o", "s.asc"], "Transport armor file: s.asc"),
                           (["s.asc", "-o", "plain.out"], "Good signature from user")):
            with self.subTest(args=args):
                code, out = self.pgp(*args, env=env)
                self.assertEqual(code, 0, out)
                self.assertIn(says, out)
                swapped = [r for r in rings if stat.S_ISFIFO(os.lstat(r).st_mode)]
                self.assertTrue(swapped)
                for r in swapped:
                    os.unlink(r)
                    os.rename(r + ".real", r)
        self.assertEqual(self.read("plain.out"), TEXT)

    def test_scratch_directories_of_killed_runs_are_removed(self):
        """A scratch directory is stale when no one holds the flock on its lock file; the
        process id in its name proves nothing (another PID namespace may share /tmp)."""
        gone = subprocess.Popen(["true"])
        gone.wait()
        dead = gone.pid  # a process that no longer exists here
        held = []

        def make(name, link=False, lock="free"):
            p = os.path.join(self.tmp, name)
            if link:
                os.symlink(self.work, p)
                return p
            os.mkdir(p, 0o700)
            with open(os.path.join(p, "WENDAX.TMP"), "wb") as f:
                f.write(TEXT)
            if lock != "none":
                fd = os.open(os.path.join(p, ".lock"), os.O_RDWR | os.O_CREAT, 0o600)
                if lock == "held":
                    fcntl.flock(fd, fcntl.LOCK_EX)
                    held.append(fd)
                else:
                    os.close(fd)
            return p

        stale = make(f"wendax-pgp.{dead}.aB3xYz")
        kept = [make(f"wendax-pgp.{dead}.cD4eFg", lock="held"),  # a live run elsewhere
                make(f"wendax-pgp.{dead}.hI5jKl", lock="none"),  # being made just now
                make(f"wendax-pgp.{dead}.toolong"),  # not a name this program makes
                make(f"wendax-pgp.{dead}x.aB3xYz"),
                make("wendax-pgp.aB3xYz")]  # the old form, without a process id
        link = make(f"wendax-pgp.{dead}.linkXY", link=True)
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "x.asc", "Bob")
        for fd in held:
            os.close(fd)
        self.assertEqual(code, 0, out)
        self.assertFalse(os.path.exists(stale))
        for p in kept:
            self.assertTrue(os.path.isfile(os.path.join(p, "WENDAX.TMP")), p)
        self.assertTrue(os.path.islink(link))
        self.assertEqual(self.read("WENDAX.TMP"), TEXT)  # the link's target is untouched
        # The run's own directory went with it.
        self.assertEqual(sorted(os.listdir(self.tmp)),
                         sorted(os.path.basename(p) for p in kept + [link]))


class Gpg1TrustTest(PgpCase):
    """PGP 2.x rings judged as PGP 2.6 judged them: Alice is the user's own key (in
    secring.pgp), Eve's user ID carries a trust packet of complete legitimacy, Carol's and
    Mallory's of none; Mallory's user ID holds escape sequences."""

    WARNING = ("WARNING:  Because this public key is not certified with a trusted signature, "
               "it is not known with high confidence that this public key actually belongs "
               'to: "%s".')
    MALLORY = "Mallory \x1b]0;PWNED\x07\x1b[31mRED <m@x>"
    MALLORY_SHOWN = "Mallory ?]0;PWNED??[31mRED <m@x>"

    def setUp(self):
        super().setUp()
        self.keys = keygen_keys(self.pgppath, [
            dict(KEYS["alice"], name="alice"),
            dict(KEYS["carol"], name="carol", uid_trust=[0x00]),
            dict(KEYS["eve"], name="eve", secret=False, uid_trust=[0x03]),
            {"name": "mallory", "bits": 512, "userids": [self.MALLORY], "uid_trust": [0x00]}])

    def test_a_key_that_is_not_valid_is_warned_of_and_asked_about(self):
        for answers, wanted in ((["n"], 52), (["y"], 0)):
            with self.subTest(answers=answers):
                code, out = self.pgp_on_terminal(["-ea", "WENDAX.TMP", "-o", "c", "Carol"], answers)
                self.assertEqual(code, wanted, out)
                self.assertIn(self.WARNING % CAROL, out)
                self.assertIn("Are you sure you want to use this public key (y/N)?", out)
                self.assertEqual(os.path.exists(self.path("c.asc")), wanted == 0)
        os.unlink(self.path("c.asc"))
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "c", "+batchmode", "Eve", "Carol")
        self.assertEqual(code, 52, out)
        self.assertFalse(os.path.exists(self.path("c.asc")))

    def test_own_keys_and_keys_the_rings_call_valid_pass(self):
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "m", "+batchmode", "Alice", "Eve")
        self.assertEqual(code, 0, out)
        self.assertNotIn("WARNING", out)
        # Once Alice has certified Carol's key, it passes too.
        code, out = self.pgp("-ks", "Carol", "+force")
        self.assertEqual(code, 0, out)
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "c", "+batchmode", "Carol")
        self.assertEqual(code, 0, out)
        self.assertNotIn("WARNING", out)

    def test_a_forged_certification_does_not_make_a_key_valid(self):
        forge_certification(self.ring("pubring.pgp"), self.keys["carol"]["keyid64"],
                            self.keys["alice"]["keyid64"])
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "c", "+batchmode", "Carol")
        self.assertEqual(code, 52, out)
        self.assertIn(self.WARNING % CAROL, out)

    def test_check_of_a_signer_that_is_not_valid_warns(self):
        other = os.path.join(self.dir, "carol")
        os.mkdir(other)
        keygen_keys(other, [dict(KEYS["carol"], name="carol", secret=True)])
        with open(os.path.join(other, "config.txt"), "w") as f:
            f.write('MyName = "Carol"\n')
        for who, ring, name in (("Carol", other, "c"), ("Alice", None, "a")):
            code, out = self.pgp("-sat", "+clearsig=on", "WENDAX.TMP", "-o", name, pgppath=ring)
            self.assertEqual(code, 0, out)
        code, out = self.pgp("c.asc", "-o", "c.out", "+batchmode")
        self.assertEqual(code, 0, out)
        good = out.index('Good signature from user "%s".' % CAROL)
        self.assertGreater(out.index(self.WARNING % CAROL), good)
        code, out = self.pgp("a.asc", "-o", "a.out", "+batchmode")
        self.assertEqual(code, 0, out)
        self.assertIn('Good signature from user "%s".' % ALICE, out)
        self.assertNotIn("WARNING", out)

    def test_escape_sequences_in_user_ids_reach_the_terminal_as_question_marks(self):
        shutil.copy(self.ring("pubring.pgp"), self.path("m.pgp"))
        cases = [["-kv"], ["-kvc", "Mallory"], ["-kc", "Mallory"], ["-kr", "Mallory", "+batchmode"],
                 ["-ea", "WENDAX.TMP", "-o", "x", "+batchmode", "Mallory"],
                 ["-ks", "Mallory", "+batchmode"], ["-krs", "Mallory", "+batchmode"]]
        for args in cases:
            with self.subTest(args=args):
                code, out = self.pgp(*args)
                self.assertNotIn("\x1b", out)
                self.assertNotIn("\x07", out)
                self.assertIn(self.MALLORY_SHOWN, out)
        # -ka of a ring that holds her key, into a ring without it.
        code, out = self.pgp("-kr", "Mallory", "+force")
        self.assertEqual(code, 0, out)
        code, out = self.pgp("-ka", "m.pgp", "+batchmode")
        self.assertNotIn("\x1b", out)
        self.assertIn(self.MALLORY_SHOWN, out)


class KeyIdCollisionTest(PgpCase):
    """Twin's key is made so that its 32-bit key ID is Alice's (a version-3 key ID is the
    modulus's low bits): a key ID that names both is refused, naming them."""

    def setUp(self):
        super().setUp()
        self.keys = keygen_keys(self.pgppath, [
            dict(KEYS["alice"], name="alice"), dict(KEYS["carol"], name="carol"),
            {"name": "twin", "bits": 512, "userids": ["Twin <twin@example.org>"],
             "low_bits": self.info["alice"]["keyid"]}])

    def test_a_key_id_two_keys_share_is_refused_naming_both(self):
        alice, twin = self.keys["alice"], self.keys["twin"]
        self.assertEqual(alice["keyid"], twin["keyid"])
        short = alice["keyid"]
        for spec, hint in (("0x" + short, False), ("0x" + short[-4:], True)):
            for args in (["-ea", "WENDAX.TMP", "-o", "m", "+batchmode", spec],
                         ["-kr", spec, "+batchmode"], ["-ks", spec, "+batchmode"]):
                with self.subTest(args=args):
                    code, out = self.pgp(*args)
                    self.assertEqual(code, 54, out)
                    self.assertIn("Key ID %s matches more than one key:" % spec, out)
                    self.assertIn(ALICE, out)
                    self.assertIn("Twin <twin@example.org>", out)
                    self.assertEqual("PGPVERSION = 2.6.3" in out, hint, out)
                    self.assertFalse(os.path.exists(self.path("m.asc")))
        # The 64-bit key IDs differ: each names its key alone.
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "m", "+batchmode", "0x" + alice["keyid64"])
        self.assertEqual(code, 0, out)

    def test_a_whole_fingerprint_names_the_key(self):
        self.write("pgpusers.lst", ("0x%s\r\n" % self.keys["alice"]["fingerprint"]).encode())
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "m", "+batchmode", "-@pgpusers.lst")
        self.assertEqual(code, 0, out)
        self.assertIn("Key for user ID: " + ALICE, out)
        self.assertNotIn("Twin", out)


class DemoTest(PgpCase):
    def test_demo_folder_builds_twice_and_its_messages_work(self):
        out = os.path.join(self.dir, "demo")
        builder = os.path.join(os.path.dirname(KEYGEN), "..", "..", "demo", "build_demo.py")
        for _ in range(2):
            subprocess.run([sys.executable, builder, "--pgp", PGP, "--out", out], check=True)
        pgpdir = os.path.join(out, "pgp")
        self.assertEqual(os.path.realpath(os.path.join(pgpdir, "pgp")), PGP)
        self.assertTrue(os.path.exists(os.path.join(out, "WENDAX.CFG")))
        with open(os.path.join(pgpdir, "config.txt")) as f:
            self.assertIn('MyName = "Demo User"', f.read())

        def block(name, prefix=""):
            with open(os.path.join(out, name), "rb") as f:
                lines = f.read().split(b"\r\n")
            self.assertIn(b"\x01MSGID: 2:240/1", lines[0])
            begin = [i for i, l in enumerate(lines) if l.startswith(prefix.encode() + b"-----BEGIN PGP")][0]
            end = [i for i, l in enumerate(lines) if l.startswith(prefix.encode() + b"-----END PGP")][0]
            self.write("WENDAX.TMP", b"\r\n".join(l[len(prefix):] for l in lines[begin:end + 1]) + b"\r\n")

        for name, decrypted in (("SIGNED.MSG", False), ("ENCRYPTED.MSG", True)):
            block(name)
            code, text = self.pgp("WENDAX.TMP", "-o", "out.asc", "+force", pgppath=pgpdir)
            self.assertEqual(code, 0, text)
            self.assertIn('Good signature from user "Sysop Joe <joe@fido.example>".', text)
            self.assertEqual("File is encrypted" in text, decrypted)
        block("KEYBLOCK.MSG", "NF> ")
        code, text = self.pgp("WENDAX.TMP", "+force", pgppath=pgpdir)
        self.assertEqual(code, 0, text)
        self.assertIn("1 new key added", text)
        # A key with two user IDs is named by its first in the keyring, in the listing and
        # in the verdict alike (gpg1 would pick the other as its primary).
        self.write("WENDAX.TMP", TEXT)
        code, text = self.pgp("-sat", "+clearsig=on", "WENDAX.TMP", "-o", "demo.asc", "-u",
                              "Demo User", pgppath=pgpdir)
        self.assertEqual(code, 0, text)
        code, text = self.pgp("demo.asc", "-o", "demo.out", "+force", pgppath=pgpdir)
        self.assertEqual(code, 0, text)
        self.assertIn('Good signature from user "Demo User <demo@wendax.example>".', text)
        code, text = self.pgp("-kv", "Demo", pgppath=pgpdir)
        self.assertRegex(text, r"pub +1024/[0-9A-F]{8} [0-9/]{10} Demo User <demo@wendax.example>\n")
        with open(os.path.join(out, "ECHO.MSG"), "rb") as f:
            echo = f.read()
        for line in (b"\r\n... ", b"\r\n--- ", b"\r\n * Origin: ", b"\x01AREA:"):
            self.assertIn(line, echo)


def sanitized():
    with open(PGP, "rb") as f:
        return b"__asan_init" in f.read()


class PtySession:
    """wendax-pgp on a pseudo-terminal of its own, driven one prompt at a time, so that a
    test can look at the running process between its questions."""

    def __init__(self, case, args, env=None, core_limit=None):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                if core_limit:  # as a user with `ulimit -c unlimited` would run it
                    import resource
                    hard = resource.getrlimit(resource.RLIMIT_CORE)[1]
                    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))
                os.chdir(case.work)
                e = dict(os.environ, PGPPATH=case.pgppath, TMPDIR=case.tmp)
                e.pop("PGPPASS", None)
                e.update(env or {})
                os.execve(PGP, [PGP, *args], e)
            finally:
                os._exit(127)
        self.output = b""
        self.status = None

    def expect(self, prompt, timeout=30):
        deadline = time.time() + timeout
        while prompt not in self.output:
            if time.time() > deadline:
                raise AssertionError(f"no {prompt!r} in {self.output!r}")
            r, _, _ = select.select([self.fd], [], [], 0.2)
            if r:
                try:
                    chunk = os.read(self.fd, 4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    raise AssertionError(f"ended before {prompt!r}: {self.output!r}")
                self.output += chunk
        # The prompt is written before the program reads: give it the moment to get there.
        time.sleep(0.2)

    def send(self, line):
        os.write(self.fd, line.encode() + b"\n")

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc, tb):
        if self.status is None:  # a check failed half-way: the program is not left waiting
            os.kill(self.pid, signal.SIGKILL)
            self.finish()

    def finish(self):
        while True:
            r, _, _ = select.select([self.fd], [], [], 30)
            if not r:
                os.kill(self.pid, signal.SIGKILL)
                break
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:
                break
            if not chunk:
                break
            self.output += chunk
        _, self.status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return os.waitstatus_to_exitcode(self.status), self.output.decode("latin-1")

    def proc(self, name):
        with open(f"/proc/{self.pid}/{name}", "rb") as f:
            return f.read()

    def locked_kb(self):
        return int(re.search(rb"VmLck:\s+(\d+) kB", self.proc("status")).group(1))

    def core_limit(self):
        line = re.search(rb"Max core file size\s+(\S+)", self.proc("limits")).group(1)
        return line.decode()

    def memory_holds(self, needle, window=8):
        """Whether any window bytes in a row of needle are anywhere in the process's readable
        memory (a buffer that was cut or reused keeps pieces); pieces that are words of the
        program's own texts ("pass phrase") do not count."""
        with open(PGP, "rb") as f:
            program = f.read()
        pieces = {needle[i:i + window] for i in range(max(1, len(needle) - window + 1))}
        pieces = {p for p in pieces if p not in program or p == needle}
        found = False
        with open(f"/proc/{self.pid}/maps") as maps, open(f"/proc/{self.pid}/mem", "rb", 0) as mem:
            for line in maps:
                addresses, perms = line.split()[:2]
                if not perms.startswith("r") or "[vvar]" in line or "[vsyscall]" in line:
                    continue
                start, end = (int(x, 16) for x in addresses.split("-"))
                if end - start > 1 << 30:  # a sanitizer's shadow: reserved, not our buffers
                    continue
                try:
                    mem.seek(start)
                    data = mem.read(end - start)
                    found = found or any(p in data for p in pieces)
                except OSError:
                    continue
        return found


class SecretMemoryTest(ProtectedKeyCase):
    """The pass phrase is held in locked memory, with the process not dumpable, and is
    gone from the process once gpg1 has it."""

    def test_typed_pass_phrase_is_locked_while_held_and_nowhere_in_memory_afterwards(self):
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "e.asc", "Alice")
        self.assertEqual(code, 0, out)
        self.write("e.out", b"older text\n")  # so that a question comes after the decryption
        with PtySession(self, ["e.asc", "-o", "e.out"], core_limit=True) as s:
            s.expect(b"Enter pass phrase: ")
            # Before the first key is typed, the memory it goes to is locked and no core
            # can be written.
            self.assertGreater(s.locked_kb(), 0)
            self.assertEqual(s.core_limit(), "0")
            s.send(self.PASS)
            s.expect(b"Overwrite (y/N)? ")
            self.assertEqual(s.locked_kb(), 0)  # given back once gpg1 had it
            if not sanitized():  # AddressSanitizer keeps core files off itself
                self.assertNotEqual(s.core_limit(), "0")  # as it was before
            self.assertTrue(s.memory_holds(b"e.out"))  # the search does see the memory
            self.assertFalse(s.memory_holds(self.PASS.encode()))
            s.send("y")
            code, out = s.finish()
        self.assertEqual(code, 0, out)
        self.assertEqual(self.read("e.out"), TEXT)

    def test_no_core_file_while_a_pass_phrase_is_asked_for(self):
        # A process of the same limits that is not holding one does leave a core here.
        control = subprocess.Popen(["sleep", "30"], cwd=self.work, preexec_fn=lambda: __import__(
            "resource").setrlimit(__import__("resource").RLIMIT_CORE, (-1, -1)))
        control.send_signal(signal.SIGABRT)
        control.wait()
        dumps_here = any(n.startswith("core") for n in os.listdir(self.work))
        for n in os.listdir(self.work):
            if n.startswith("core"):
                os.remove(self.path(n))
        with PtySession(self, ["-sa", "WENDAX.TMP", "-o", "a.asc"], core_limit=True) as s:
            s.expect(b"Enter pass phrase: ")
            os.kill(s.pid, signal.SIGABRT)
            s.finish()
        self.assertTrue(os.WIFSIGNALED(s.status))
        self.assertFalse(os.WCOREDUMP(s.status))
        self.assertEqual([n for n in os.listdir(self.work) if n.startswith("core")], [])
        if not dumps_here:
            self.skipTest("this machine writes no core files at all (core_pattern)")

    def test_given_pass_phrase_leaves_the_command_line_and_environment(self):
        self.write("a.asc", b"older signature\n")
        for how, args, env, where in (
                ("-z", ["-z", self.PASS], None, "cmdline"),
                ("PGPPASS", [], {"PGPPASS": self.PASS}, "environ")):
            with self.subTest(how):
                with PtySession(self, ["-sat", "+clearsig=on", "WENDAX.TMP", "-o", "a.asc", *args],
                                env=env, core_limit=True) as s:
                    s.expect(b"Overwrite (y/N)? ")  # asked before the signing
                    self.assertGreater(s.locked_kb(), 0)
                    self.assertEqual(s.core_limit(), "0")
                    self.assertNotIn(self.PASS.encode(), s.proc(where))
                    s.send("y")
                    code, out = s.finish()
                self.assertEqual(code, 0, out)
                self.gpg.run("--verify", self.path("a.asc"), check=True)
        self.assertNoTrace()


class OptionLikeUserIdTest(PgpCase):
    """User IDs that look like options are taken where a user ID goes, and nothing else."""

    UIDS = ["-o x", "-kr", "--", "-u me"]

    def setUp(self):
        super().setUp()
        keys = [dict(KEYS["alice"], name="alice", secret=True), dict(KEYS["bob"], name="bob")]
        for i, uid in enumerate(self.UIDS):
            keys.append({"name": f"odd{i}", "bits": 512, "userids": [uid]})
        self.keys = keygen_keys(self.pgppath, keys)
        self.files_before = sorted(os.listdir(self.work))

    def key_ids(self):
        r = self.gpg.run("--with-colons", "--list-keys", check=True)
        return {l.split(":")[4][-8:] for l in r.stdout.decode().splitlines() if l.startswith("pub:")}

    def recipients_of(self, name):
        r = self.gpg.run("--list-only", "--decrypt", self.path(name))
        return [k[-8:].decode() for k in re.findall(rb"ENC_TO ([0-9A-F]{16})", r.stderr)]

    def signers_of(self, keyid):
        r = self.gpg.run("--with-colons", "--check-sigs", keyid, check=True)
        return {l.split(":")[4][-8:] for l in r.stdout.decode().splitlines()
                if l.startswith("sig:") and l.split(":")[1] == "!"}

    def assertNothingElse(self, *made):
        self.assertEqual(sorted(os.listdir(self.work)), sorted(self.files_before + list(made)))

    def test_encrypt_certify_remove_each_works_on_its_own_key(self):
        alice = self.keys["alice"]["keyid"]
        for i, uid in enumerate(self.UIDS):
            me = self.keys[f"odd{i}"]["keyid"]
            with self.subTest(uid=uid):
                code, out = self.pgp("+force", "-ea", "WENDAX.TMP", "-o", "e.asc", uid)
                self.assertEqual(code, 0, out)
                self.assertEqual(self.recipients_of("e.asc"), [me[-8:]])
                os.remove(self.path("e.asc"))

                code, out = self.pgp("-ks", uid, "-u", "Alice", "+force")
                self.assertEqual(code, 0, out)
                self.assertIn(alice[-8:], self.signers_of(me))

                before = self.key_ids()
                code, out = self.pgp("-kr", uid, "+force")
                self.assertEqual(code, 0, out)
                self.assertEqual(self.key_ids(), before - {me[-8:]})
                self.assertNothingElse()

    def test_several_recipients_after_options(self):
        ids = [self.keys[f"odd{i}"]["keyid"] for i in range(len(self.UIDS))]
        code, out = self.pgp("-sea", "WENDAX.TMP", "-o", "e.asc", "-u", "Alice", "Bob", *self.UIDS)
        self.assertEqual(code, 0, out)
        self.assertEqual(set(self.recipients_of("e.asc")),
                         {k[-8:] for k in ids + [self.keys["bob"]["keyid"]]})
        self.assertNothingElse("e.asc")


class CommandLineTest(PgpCase):
    def test_help_and_man_page_name_every_exit_code(self):
        root = os.path.dirname(os.path.dirname(os.path.dirname(KEYGEN)))
        with open(os.path.join(root, "tools", "pgp", "exit_codes.h")) as f:
            codes = [int(c) for c in re.findall(r"^  [A-Za-z0-9]+ = (\d+),", f.read(), re.M)]
        with open(os.path.join(root, "man", "wendax-pgp.1")) as f:
            man = f.read()
        man = man[man.index(".SH EXIT STATUS"):man.index(".SH EXAMPLES")]
        code, out = self.pgp("-h")
        self.assertEqual(code, 0, out)
        self.assertIn(7, codes)
        for c in codes:
            self.assertRegex(out, r"\n +%d  " % c, c)
            self.assertIn(".B %d\n" % c, man)
            # Wendax's own results: the collar codes, "reported by itself".
            self.assertNotIn(c, (40, 41, 100))

    """--version, stderr for errors, +batchmode and existing files, -f and -o -."""

    def run_pgp(self, args, stdin=None):
        e = dict(os.environ, PGPPATH=self.pgppath, TMPDIR=self.tmp)
        e.pop("PGPPASS", None)
        return subprocess.run([PGP, *args], cwd=self.work, capture_output=True, env=e,
                              input=stdin, start_new_session=True, timeout=60)

    def pipeline(self, first, second, data):
        """first | second, with data on first's stdin; both through real pipes."""
        e = dict(os.environ, PGPPATH=self.pgppath, TMPDIR=self.tmp)
        e.pop("PGPPASS", None)
        a = subprocess.Popen([PGP, *first], cwd=self.work, env=e, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        b = subprocess.Popen([PGP, *second], cwd=self.work, env=e, stdin=a.stdout,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
        a.stdout.close()
        a.stdin.write(data)
        a.stdin.close()
        out, berr = b.communicate(timeout=60)
        aerr = a.stderr.read()
        a.stderr.close()
        a.wait(timeout=60)
        return a.returncode, b.returncode, out, aerr + berr

    def test_version_names_the_engines_found(self):
        r = self.run_pgp(["--version"])
        self.assertEqual(r.returncode, 0, r.stderr)
        text = r.stdout.decode()
        self.assertRegex(text, r"^wendax-pgp \d+\.\d+")
        for program in ("gpg1", "gpg"):
            v = subprocess.run([program, "--version"], capture_output=True, text=True).stdout
            version = re.match(r"gpg \(GnuPG\) (\S+)", v).group(1)
            self.assertIn(f"{program}: GnuPG {version}\n", text)
        # An engine that is not there is said to be missing.
        bare = os.path.join(self.dir, "bin")
        os.mkdir(bare)
        r = subprocess.run([PGP, "--version"], capture_output=True, text=True,
                           env=dict(os.environ, PATH=bare, TMPDIR=self.tmp))
        self.assertEqual(r.returncode, 0)
        self.assertIn("gpg1: not found", r.stdout)
        self.assertEqual(os.listdir(self.tmp), [])

    def test_errors_go_to_stderr(self):
        for args, error in ((["-sq", "WENDAX.TMP"], "Unknown option"),
                            (["-sa", "nofile.txt"], "does not exist"),
                            (["-kr", "Nobody <none>"], "not found"),
                            ([], "For a usage summary")):
            with self.subTest(args=args):
                r = self.run_pgp(args)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn(error, r.stderr.decode())
                self.assertNotIn(error, r.stdout.decode())

    def test_batch_mode_keeps_an_existing_output_file(self):
        self.write("x.asc", b"keep me\n")
        self.write("x.out", b"keep me too\n")
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "e.asc", "Bob")
        self.assertEqual(code, 0, out)
        for args, name in ((["-sat", "+clearsig=on", "WENDAX.TMP", "-o", "x.asc"], "x.asc"),
                           (["-ea", "WENDAX.TMP", "-o", "x.asc", "Bob"], "x.asc"),
                           (["e.asc", "-o", "x.out"], "x.out")):
            with self.subTest(args=args):
                before = self.read(name)
                r = self.run_pgp(["+batchmode", *args])
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                self.assertIn(f"Output file '{name}' is left as it was.", r.stderr.decode())
                self.assertEqual(self.read(name), before)
                r = self.run_pgp(["+batchmode", "+force", *args])  # +force does replace it
                self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
                self.assertNotEqual(self.read(name), before)
                self.write(name, before)

    def test_filter_mode_round_trips_through_pipes(self):
        local = TEXT.replace(b"\r\n", b"\n")  # a text-mode literal comes out in local line ends
        cases = [
            ("clear signature", ["-fsat", "+clearsig=on"], TEXT, True),
            ("signed message", ["-fsat"], local, True),
            ("encrypted", ["-fea", "Alice"], TEXT, False),
            ("signed and encrypted", ["-fseat", "Alice"], local, True),
            ("binary signed message", ["-fs"], TEXT, True),
        ]
        for what, first, want, signed in cases:
            with self.subTest(what):
                a, b, out, err = self.pipeline(first, ["-f"], TEXT)
                self.assertEqual((a, b), (0, 0), err)
                self.assertEqual(out, want)
                self.assertEqual('Good signature from user "' + ALICE + '"' in err.decode(), signed)
                self.assertEqual(sorted(os.listdir(self.work)), ["WENDAX.TMP"])
        r = self.run_pgp(["-fsat", "+clearsig=on"], stdin=TEXT)
        self.assertTrue(r.stdout.startswith(b"-----BEGIN PGP SIGNED MESSAGE-----"), r.stdout)
        self.assertTrue(r.stdout.rstrip().endswith(b"-----END PGP SIGNATURE-----"), r.stdout)

    def test_ctrl_c_ends_a_filter_that_waits_for_its_input(self):
        e = dict(os.environ, PGPPATH=self.pgppath, TMPDIR=self.tmp)
        p = subprocess.Popen([PGP, "-fsa"], cwd=self.work, env=e, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(0.5)
        p.send_signal(signal.SIGINT)
        out, err = p.communicate(timeout=10)  # stdin is still open
        self.assertEqual(p.returncode, 6, err)
        self.assertEqual(out, b"")
        self.assertEqual(os.listdir(self.tmp), [])

    def test_output_dash_writes_to_stdout(self):
        r = self.run_pgp(["-ea", "WENDAX.TMP", "-o", "-", "Alice"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(r.stdout.startswith(b"-----BEGIN PGP MESSAGE-----"), r.stdout)
        self.write("e.asc", r.stdout)
        r = self.run_pgp(["e.asc", "-o", "-"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout, TEXT)
        self.assertEqual(sorted(os.listdir(self.work)), ["WENDAX.TMP", "e.asc"])

    def test_filter_mode_with_a_large_message_and_a_closed_reader(self):
        big = (b"0123456789abcdef" * 64 + b"\r\n") * 10000  # about 10 MB
        a, b, out, err = self.pipeline(["-feat", "Alice"], ["-f"], big)
        self.assertEqual((a, b), (0, 0), err)
        self.assertEqual(out, big)
        # A reader that has gone: an error and a code, not a silent success.
        e = dict(os.environ, PGPPATH=self.pgppath, TMPDIR=self.tmp)
        p = subprocess.Popen([PGP, "-feat", "Alice"], cwd=self.work, env=e, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        p.stdout.close()
        _, err = p.communicate(big, timeout=60)
        self.assertNotEqual(p.returncode, 0)
        self.assertIn(b"Cannot write to standard output", err)
        # A full disk under stdout: the same.
        with open("/dev/full", "wb") as full:
            r = subprocess.run([PGP, "-fea", "Alice"], cwd=self.work, env=e, input=TEXT,
                               stdout=full, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn(b"No space left on device", r.stderr)
        self.assertEqual(os.listdir(self.tmp), [])


def main():
    global PGP, KEYGEN
    ap = argparse.ArgumentParser()
    ap.add_argument("--pgp", required=True)
    ap.add_argument("--keygen", required=True)
    args, rest = ap.parse_known_args()
    PGP, KEYGEN = os.path.abspath(args.pgp), os.path.abspath(args.keygen)
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
