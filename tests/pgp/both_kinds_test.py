#!/usr/bin/env python3
"""wendax-pgp on one setup of both kinds: PGP 2.x rings in PGPPATH beside the GnuPG 2
keybox that config.txt's PubRing names. Judged by gpg1 (PGP 2.x rings) and gpg (homes).

Usage: both_kinds_test.py --pgp PATH/wendax-pgp --keygen PATH/make_keyring.py [unittest args]
"""

import base64
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gpg2_test  # noqa: E402
import pgp_test  # noqa: E402
from gpg2_test import gpg, kill_agent, make_key, fingerprint, copy_home  # noqa: E402

ANN = "Ann Modern <ann@example.org>"        # the user's key of today (Ed25519 + Cv25519)
ANN_PASS = "ann's pass phrase 2026"
NINA = "Nina Newcomer <nina@example.net>"   # a newcomer: RSA in a home of her own
OLGA = "Olga Keyblock <olga@example.net>"   # a newcomer whose key block is grabbed
TEXT = pgp_test.TEXT


def dearmor(armored):
    lines = armored.split(b"\n")
    start = lines.index(b"") + 1
    body = [l for l in lines[start:] if l and not l.startswith(b"=") and not l.startswith(b"-----")]
    return base64.b64decode(b"".join(body))


class BothKindsCase(unittest.TestCase):
    pgp = pgp_test.PgpCase.pgp
    pgp_on_terminal = pgp_test.PgpCase.pgp_on_terminal
    path = pgp_test.PgpCase.path
    read = pgp_test.PgpCase.read
    write = pgp_test.PgpCase.write

    @classmethod
    def setUpClass(cls):
        cls.fixture = tempfile.mkdtemp(prefix="wx-both-fixture-")
        names = ["alice", "bob", "carol", "dave"]
        cls.classic = os.path.join(cls.fixture, "classic")   # the user's PGP 2.x rings
        os.mkdir(cls.classic)
        cls.info = pgp_test.keygen(cls.classic, names, secret_names=["alice"])
        cls.bob_rings = os.path.join(cls.fixture, "bob")     # an old-timer's own rings
        os.mkdir(cls.bob_rings)
        pgp_test.keygen(cls.bob_rings, names, secret_names=["bob"])
        cls.eve_rings = os.path.join(cls.fixture, "eve")     # a PGP 2.x key to grab
        os.mkdir(cls.eve_rings)
        cls.eve = pgp_test.keygen(cls.eve_rings, ["eve"])["eve"]
        cls.home0 = os.path.join(cls.fixture, "gnupg")
        os.mkdir(cls.home0, 0o700)
        cls.ann = make_key(cls.home0, ANN, "ed25519", "cv25519", ANN_PASS)
        cls.nina_home = os.path.join(cls.fixture, "nina")
        os.mkdir(cls.nina_home, 0o700)
        cls.nina = make_key(cls.nina_home, NINA, "rsa2048", "rsa2048", "")
        gpg(cls.home0, "--import", input=gpg(cls.nina_home, "--export", cls.nina).stdout)
        gpg(cls.home0, "--passphrase", ANN_PASS, "--quick-lsign-key", cls.nina)
        olga_home = os.path.join(cls.fixture, "olga")
        os.mkdir(olga_home, 0o700)
        cls.olga = make_key(olga_home, OLGA, "ed25519", "cv25519", "")
        cls.olga_block = gpg(olga_home, "--armor", "--export", cls.olga).stdout
        for h in (cls.home0, cls.nina_home, olga_home):
            kill_agent(h)

    @classmethod
    def tearDownClass(cls):
        kill_agent(cls.nina_home)
        shutil.rmtree(cls.fixture, ignore_errors=True)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="wx-both-")
        self.home = os.path.join(self.dir, "gnupg")
        copy_home(self.home0, self.home)
        self.pgppath = os.path.join(self.dir, "pgp")
        os.mkdir(self.pgppath)
        # The rings as a DOS copy names them: in capitals.
        shutil.copy(os.path.join(self.classic, "pubring.pgp"), os.path.join(self.pgppath, "PUBRING.PGP"))
        shutil.copy(os.path.join(self.classic, "secring.pgp"), os.path.join(self.pgppath, "SECRING.PGP"))
        self.set_myname("Ann")
        self.work = os.path.join(self.dir, "work")
        os.mkdir(self.work)
        self.write("WENDAX.TMP", TEXT)
        self.tmp = os.path.join(self.dir, "tmp")
        os.mkdir(self.tmp)
        self.gpg1 = pgp_test.Gpg(os.path.join(self.dir, "gpg1"), self.ring("PUBRING.PGP"),
                                 self.ring("SECRING.PGP"))

    def tearDown(self):
        kill_agent(self.home)
        shutil.rmtree(self.dir, ignore_errors=True)

    def set_myname(self, name):
        with open(os.path.join(self.pgppath, "CONFIG.TXT"), "w") as f:
            f.write('MyName = "%s"\r\nPubRing = %s/pubring.kbx\r\n' % (name, self.home))

    def ring(self, name):
        return os.path.join(self.pgppath, name)

    def classic_pgp(self, *args):
        """wendax-pgp on the user's PGP 2.x rings alone (MyName Alice)."""
        alone = os.path.join(self.dir, "alone")
        if not os.path.isdir(alone):
            os.mkdir(alone)
            for name in ("pubring.pgp", "secring.pgp"):
                shutil.copy(os.path.join(self.classic, name), alone)
            with open(os.path.join(alone, "config.txt"), "w") as f:
                f.write('MyName = "Alice"\r\n')
        return self.pgp(*args, pgppath=alone)

    def keybox_ids(self):
        lines = gpg(self.home, "--with-colons", "--list-keys").stdout.decode().splitlines()
        return [l.split(":")[9] for p, l in zip(lines, lines[1:])
                if p.startswith("pub:") and l.startswith("fpr:")]

    def classic_ids(self):
        out = self.gpg1.run("--with-colons", "--fixed-list-mode", "--list-keys").stdout.decode()
        return [l.split(":")[4] for l in out.splitlines() if l.startswith("pub:")]


class BothKindsMessageTest(BothKindsCase):
    def messages(self):
        """Signed messages of each kind, made outside the combined setup: (name, data,
        signer's user ID, tampered copy)."""
        made = []
        code, out = self.classic_pgp("-sat", "+clearsig=on", "WENDAX.TMP", "-o", "old-clear.asc")
        self.assertEqual(code, 0, out)
        clear = self.read("old-clear.asc")
        made.append(("old-clear.asc", clear, pgp_test.ALICE, "old-clear-bad.asc",
                     clear.replace(b"signed line", b"forged line")))
        code, out = self.classic_pgp("-sa", "WENDAX.TMP", "-o", "old-signed.asc")
        self.assertEqual(code, 0, out)
        packets = dearmor(self.read("old-signed.asc"))
        made.append(("old-signed.asc", self.read("old-signed.asc"), pgp_test.ALICE,
                     "old-signed-bad.pgp", packets[:-3] + b"X\r\n"))
        # As gpg1 and PGP 2.6 compress it: the signature hidden in compressed data.
        r = pgp_test.Gpg(os.path.join(self.dir, "g-alice"), os.path.join(self.classic, "pubring.pgp"),
                         os.path.join(self.classic, "secring.pgp")).run(
            "--force-v3-sigs", "-u", "Alice", "--sign", "-o", self.path("old-zip.pgp"),
            self.path("WENDAX.TMP"), check=True)
        zipped = self.read("old-zip.pgp")
        made.append(("old-zip.pgp", zipped, pgp_test.ALICE, None, None))
        r = gpg(self.home, "--passphrase", ANN_PASS, "-u", self.ann, "--clearsign", "-o", "-",
                input=TEXT)
        made.append(("new-clear.asc", r.stdout, ANN, "new-clear-bad.asc",
                     r.stdout.replace(b"signed line", b"forged line")))
        r = gpg(self.home, "--passphrase", ANN_PASS, "-u", self.ann, "--sign", "-o", "-",
                input=TEXT)
        made.append(("new-signed.pgp", r.stdout, ANN, None, None))
        return made

    def test_check_good_and_bad_signatures_of_each_kind(self):
        for name, data, signer, bad_name, bad in self.messages():
            with self.subTest(message=name):
                self.write(name, data)
                code, out = self.pgp(name, "-o", name + ".out")
                self.assertEqual(code, 0, out)
                self.assertIn('Good signature from user "%s".' % signer, out)
                self.assertEqual(self.read(name + ".out").replace(b"\r\n", b"\n"),
                                 TEXT.replace(b"\r\n", b"\n"))
                if bad_name:
                    self.write(bad_name, bad)
                    code, out = self.pgp(bad_name, "-o", bad_name + ".out")
                    self.assertEqual(code, 30, out)
                    self.assertIn('Bad signature from user "%s".' % signer, out)

    def test_the_signature_status_line_takes_the_same_engine_as_the_check(self):
        signers = {pgp_test.ALICE: self.info["alice"]["keyid64"], ANN: self.ann[-16:]}
        # The status line tells no validity of a trustdb due for a check.
        gpg(self.home, "--check-trustdb", "--trust-model", "pgp")
        for name, data, signer, bad_name, bad in self.messages():
            if not name.endswith(".asc"):
                continue  # the line is for armored blocks
            with self.subTest(message=name):
                self.write(name, data)
                code, out = self.pgp("--signature-status", name)
                self.assertEqual(code, 0, out)
                self.assertRegex(out, "^SIGSTATUS GOODSIG %s [uf] %s\n$" % (signers[signer], signer))
                if bad_name.endswith(".asc"):
                    self.write(bad_name, bad)
                    code, out = self.pgp("--signature-status", bad_name)
                    self.assertIn("SIGSTATUS BAD %s " % signers[signer], out)

    def test_a_pgp2_signer_that_neither_side_holds_is_looked_for_in_the_pgp2_rings(self):
        eve_alone = os.path.join(self.dir, "eve")
        shutil.copytree(self.eve_rings, eve_alone)
        code, out = self.pgp("-sat", "+clearsig=on", "WENDAX.TMP", "-o", "eve", "-u", "Eve",
                             pgppath=eve_alone)
        self.assertEqual(code, 0, out)
        code, out = self.pgp("eve.asc", "-o", "eve.out")
        self.assertIn("Key matching expected Key ID %s not found in file '%s'"
                      % (self.eve["keyid"], self.ring("PUBRING.PGP")), out)

    def runs(self, out):
        """The gpg and gpg1 commands wendax-pgp ran (+verbose=2), each as its words."""
        return [l.split()[1:] for l in out.splitlines() if l.startswith("Running: ")]

    def test_messages_find_their_engine_without_listing_a_ring_whole(self):
        # The PGP 2.x rings are read here for the message's key IDs: a newer key's
        # message runs no gpg1, and neither side is listed whole to choose.
        for name, data, signer, _, _ in self.messages():
            with self.subTest(message=name):
                self.write(name, data)
                code, out = self.pgp(name, "-o", name + ".out", "+verbose=2")
                self.assertEqual(code, 0, out)
                self.assertIn('Good signature from user "%s".' % signer, out)
                if signer != ANN:
                    continue  # gpg1 judges an old-timer's key from its rings
                runs = self.runs(out)
                self.assertEqual([r[0] for r in runs if r[0] != "gpg"], [], out)
                for r in runs:
                    self.assertNotIn(r[-1], ("--list-keys", "--list-secret-keys"), out)
        # Encrypting to a newcomer and signing as Ann: the PGP 2.x rings hold no key
        # either name can take, and gpg lists only the keys the names find.
        code, out = self.pgp("-sea", "WENDAX.TMP", "-o", "n", "+batchmode", "-z", ANN_PASS,
                             "+verbose=2", "nina")
        self.assertEqual(code, 0, out)
        runs = self.runs(out)
        self.assertEqual([r[0] for r in runs], ["gpg"] * 3, out)
        self.assertIn(["--list-keys", "--", "*nina"], [r[-3:] for r in runs], out)
        self.assertIn(["--list-secret-keys", "--", "*Ann"], [r[-3:] for r in runs], out)

    def test_a_damaged_pgp2_ring_is_told_when_a_message_is_routed(self):
        messages = {m[0]: m[1] for m in self.messages()}
        ring = self.ring("PUBRING.PGP")
        with open(ring, "r+b") as f:
            f.truncate(os.path.getsize(ring) - 10)  # the last packet cut short
        for name in ("new-clear.asc", "old-clear.asc"):
            with self.subTest(message=name):
                self.write(name, messages[name])
                code, out = self.pgp(name, "-o", name + ".out")
                self.assertEqual(code, 1, out)
                self.assertIn("Keyring '%s' is damaged at byte" % ring, out)
                self.assertFalse(os.path.exists(self.path(name + ".out")))

    def test_a_damaged_keybox_is_told_also_for_a_pgp2_signature(self):
        # A version-3 signature by a key neither side holds: the keybox is asked about
        # its signer, and a damaged one is told, not passed over.
        eve_alone = os.path.join(self.dir, "eve")
        shutil.copytree(self.eve_rings, eve_alone)
        code, out = self.pgp("-sat", "+clearsig=on", "WENDAX.TMP", "-o", "eve", "-u", "Eve",
                             pgppath=eve_alone)
        self.assertEqual(code, 0, out)
        box = os.path.join(self.home, "pubring.kbx")
        with open(box, "rb") as f:
            head = f.read(32)
        with open(box, "wb") as f:
            f.write(head + b"\xff" * 200)
        code, out = self.pgp("eve.asc", "-o", "eve.out")
        self.assertEqual(code, 51, out)
        self.assertIn("gpg cannot read the keybox '%s'" % box, out)

    def test_decrypt_to_the_pgp2_key_and_to_the_cv25519_subkey(self):
        code, out = self.classic_pgp("-ea", "WENDAX.TMP", "-o", "old.asc", "Alice")
        self.assertEqual(code, 0, out)
        code, out = self.pgp("old.asc", "-o", "old.out", "+batchmode")
        self.assertEqual(code, 0, out)
        self.assertEqual(self.read("old.out"), TEXT)
        r = gpg(self.home, "-r", self.ann, "--armor", "--encrypt", "-o", "-", input=TEXT)
        self.write("new.asc", r.stdout)
        code, out = self.pgp("new.asc", "-o", "new.out", "-z", ANN_PASS)
        self.assertEqual(code, 0, out)
        self.assertEqual(self.read("new.out"), TEXT)

    def test_encrypt_to_an_old_timer_and_to_a_newcomer(self):
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "old", "+batchmode", "Bob")
        self.assertEqual(code, 0, out)
        bob = pgp_test.Gpg(os.path.join(self.dir, "g-bob"), os.path.join(self.bob_rings, "pubring.pgp"),
                           os.path.join(self.bob_rings, "secring.pgp"))
        r = bob.run("--decrypt", "-o", self.path("old.gpg1"), self.path("old.asc"))
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(self.read("old.gpg1"), TEXT)
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "new", "+batchmode", "Nina")
        self.assertEqual(code, 0, out)
        r = gpg(self.nina_home, "--status-fd", "1", "-o", "-", "--decrypt", self.path("new.asc"))
        self.assertIn(b"DECRYPTION_OKAY", r.stdout)
        self.assertEqual(gpg(self.nina_home, "-o", "-", "--decrypt", self.path("new.asc")).stdout, TEXT)

    def test_a_mix_of_kinds_is_refused_naming_each(self):
        before = pgp_test.sha(self.ring("PUBRING.PGP"))
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "m", "+batchmode", "Bob", "Nina")
        self.assertEqual(code, 24, out)
        self.assertIn("PGP 2.x keys:\n  %4s/%s" % (self.info["bob"]["bits"], self.info["bob"]["keyid"]), out)
        self.assertIn("Newer keys:\n  2048/" + self.nina[-8:], out)
        self.assertFalse(os.path.exists(self.path("m.asc")))
        self.assertEqual(pgp_test.sha(self.ring("PUBRING.PGP")), before)

    def test_signing_takes_the_key_of_today_unless_the_recipients_are_old_timers(self):
        # MyName matches Alice's PGP 2.x key and Ann's Ed25519 key alike.
        self.set_myname("example.org")
        code, out = self.pgp("-sat", "+clearsig=on", "WENDAX.TMP", "-o", "today", "-z", ANN_PASS)
        self.assertEqual(code, 0, out)
        r = gpg(self.home, "--status-fd", "1", "--verify", self.path("today.asc"))
        self.assertIn(b"GOODSIG " + self.ann[-16:].encode(), r.stdout)
        code, out = self.pgp("-sat", "+clearsig=on", "WENDAX.TMP", "-o", "old", "-u",
                             "0x" + self.info["alice"]["keyid"], "+batchmode")
        self.assertEqual(code, 0, out)
        r = self.gpg1.run("--verify", self.path("old.asc"))
        self.assertIn(b"GOODSIG " + self.info["alice"]["keyid64"].encode(), r.stderr)
        code, out = self.pgp("-sea", "WENDAX.TMP", "-o", "se", "+batchmode", "Bob")
        self.assertEqual(code, 0, out)
        bob = pgp_test.Gpg(os.path.join(self.dir, "g-bob"), os.path.join(self.bob_rings, "pubring.pgp"),
                           os.path.join(self.bob_rings, "secring.pgp"))
        r = bob.run("--decrypt", "-o", self.path("se.out"), self.path("se.asc"))
        self.assertIn(b"GOODSIG " + self.info["alice"]["keyid64"].encode(), r.stderr)
        # Ann alone cannot sign for an old-timer.
        self.set_myname("Ann")
        code, out = self.pgp("-sea", "WENDAX.TMP", "-o", "no", "+batchmode", "-z", ANN_PASS, "Bob")
        self.assertEqual(code, 20, out)
        self.assertIn("a key of the same kind signs for them", out)


class BothKindsKeyTest(BothKindsCase):
    def test_grabbed_key_blocks_land_each_in_the_ring_of_its_kind(self):
        eve_block = subprocess.run(
            ["gpg1", "--homedir", os.path.join(self.dir, "g-eve"), "--no-default-keyring",
             "--keyring", os.path.join(self.eve_rings, "pubring.pgp"), "--armor", "--export"],
            capture_output=True, check=True, env=dict(os.environ, LC_ALL="C")).stdout
        self.write("KEYS.MSG", b"From the node list keeper:\n\n" + eve_block + b"\nand\n\n" +
                   self.olga_block + b"\n--- tagline\n")
        keybox, classic = self.keybox_ids(), self.classic_ids()
        code, out = self.pgp("KEYS.MSG", "+force", "+batchmode")
        self.assertEqual(code, 0, out)
        self.assertEqual(self.keybox_ids(), keybox + [self.olga])
        self.assertEqual(self.classic_ids(), classic + [self.eve["keyid64"]])
        self.assertIn(self.ring("PUBRING.PGP"), out)
        self.assertIn(os.path.join(self.home, "pubring.kbx"), out)

    def test_key_view_lists_both_sides_with_their_counts(self):
        code, out = self.pgp("-kv")
        self.assertEqual(code, 0, out)
        self.assertIn("Key ring: '%s'" % self.ring("PUBRING.PGP"), out)
        self.assertIn("Key ring: '%s/pubring.kbx'" % self.home, out)
        self.assertIn("4 matching keys found.", out)
        self.assertIn("2 matching keys found.", out)
        self.assertLess(out.index(pgp_test.BOB), out.index(NINA))
        code, out = self.pgp("-kv", "Nina")
        self.assertEqual(code, 0, out)
        self.assertNotIn("PUBRING.PGP", out)
        self.assertIn("1 matching key found.", out)
        code, out = self.pgp("-kv", "Nobody")
        self.assertEqual(code, 11, out)

    def test_key_commands_act_on_the_ring_of_the_key(self):
        keybox = self.keybox_ids()
        code, out = self.pgp_on_terminal(["-kr", "Carol"], ["y"])
        self.assertEqual(code, 0, out)
        self.assertIn("Removing from key ring: '%s'" % self.ring("PUBRING.PGP"), out)
        self.assertNotIn(self.info["carol"]["keyid64"], self.classic_ids())
        self.assertEqual(self.keybox_ids(), keybox)

    def test_key_generation_asks_which_kind(self):
        code, out = self.pgp_on_terminal(["-kg"], ["3"], prompt=b"Choose 1 or 2: ")
        self.assertEqual(code, 10, out)
        self.assertIn("a key of the PGP 2.x keyrings '%s'" % self.ring("PUBRING.PGP"), out)
        self.assertIn("Unknown kind of key '3'.", out)


class BothKindsDemoTest(unittest.TestCase):
    def test_the_user_of_today_checks_the_old_timers_signed_message(self):
        out = tempfile.mkdtemp(prefix="wx-both-demo-")
        self.addCleanup(shutil.rmtree, out, ignore_errors=True)
        run = os.path.join(out, "run")
        builder = os.path.join(os.path.dirname(pgp_test.KEYGEN), "..", "..", "demo", "build_demo.py")
        subprocess.run([sys.executable, builder, "--pgp", pgp_test.PGP, "--out", run, "--modern"],
                       check=True)
        self.addCleanup(kill_agent, os.path.join(run, "gnupg"))
        with open(os.path.join(run, "SIGNED.MSG"), "rb") as f:
            lines = f.read().split(b"\r\n")
        begin = [i for i, l in enumerate(lines) if l.startswith(b"-----BEGIN PGP")][0]
        end = [i for i, l in enumerate(lines) if l.startswith(b"-----END PGP")][0]
        work = os.path.join(out, "work")
        os.mkdir(work)
        with open(os.path.join(work, "WENDAX.TMP"), "wb") as f:
            f.write(b"\r\n".join(lines[begin:end + 1]) + b"\r\n")
        env = dict(os.environ, PGPPATH=os.path.join(run, "modern"))
        env.pop("PGPPASS", None)
        r = subprocess.run([pgp_test.PGP, "WENDAX.TMP", "-o", "out", "+force", "+batchmode"],
                           cwd=work, env=env, capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        said = (r.stdout + r.stderr).decode("latin-1")
        self.assertEqual(r.returncode, 0, said)
        self.assertIn('Good signature from user "Sysop Joe <joe@fido.example>".', said)


if __name__ == "__main__":
    pgp_test.main()  # its options, then the tests of this file (unittest's __main__)
