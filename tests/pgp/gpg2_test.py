#!/usr/bin/env python3
"""wendax-pgp's GnuPG 2 engine on GnuPG homes made here, judged by gpg and sq.

Usage: gpg2_test.py --pgp PATH/wendax-pgp --keygen PATH/make_keyring.py [unittest args]

Every home made is ended with `gpgconf --homedir H --kill all`, and removed.
"""

import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import unittest.mock

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pgp_test  # noqa: E402  (its pseudo-terminal and run helpers)

ANN = "Ann Modern <ann@example.org>"      # Ed25519 with a Cv25519 subkey, a pass phrase
BOB = "Bob Rsa <bob@example.org>"         # RSA 3072, no pass phrase
CAROL = "Carol Elsewhere <carol@example.org>"  # in another home: a key to add
ANN_PASS = "ann's pass phrase 2026"
TEXT = b"Hello FidoNet,\r\nthis is a signed line.\r\n\r\n... a tagline\r\n"
GPG_ENV = dict(os.environ, LC_ALL="C")
GPG_ENV.pop("GNUPGHOME", None)


def gpg(home, *args, check=True, input=None):
    r = subprocess.run(["gpg", "--homedir", home, "--batch", "--yes", "--no-tty",
                        "--pinentry-mode", "loopback", "--trust-model", "always", *args],
                       capture_output=True, env=GPG_ENV, input=input)
    if check and r.returncode != 0:
        raise AssertionError(f"gpg {' '.join(args)} failed:\n{r.stderr.decode()}")
    return r


def kill_agent(home):
    subprocess.run(["gpgconf", "--homedir", home, "--kill", "all"], capture_output=True,
                   env=GPG_ENV)


def make_key(home, uid, algo, sub, passphrase):
    gpg(home, "--passphrase", passphrase, "--quick-gen-key", uid, algo, "default", "never")
    fpr = fingerprint(home, uid)
    gpg(home, "--passphrase", passphrase, "--quick-add-key", fpr, sub, "encr", "never")
    return fpr


def fingerprint(home, uid):
    out = gpg(home, "--with-colons", "--list-keys", uid).stdout.decode()
    return [l.split(":")[9] for l in out.splitlines() if l.startswith("fpr:")][0]


def copy_home(src, dst):
    # Not the agent's sockets: the copy gets an agent of its own, with an empty cache.
    shutil.copytree(src, dst, ignore=shutil.ignore_patterns("S.*", "*.lock"))
    os.chmod(dst, 0o700)


class Gnupg2Case(unittest.TestCase):
    pgp = pgp_test.PgpCase.pgp
    pgp_on_terminal = pgp_test.PgpCase.pgp_on_terminal
    path = pgp_test.PgpCase.path
    read = pgp_test.PgpCase.read
    write = pgp_test.PgpCase.write

    @classmethod
    def setUpClass(cls):
        cls.fixture = tempfile.mkdtemp(prefix="wx-gpg2-fixture-")
        cls.home0 = os.path.join(cls.fixture, "gnupg")
        os.mkdir(cls.home0, 0o700)
        cls.ann = make_key(cls.home0, ANN, "ed25519", "cv25519", ANN_PASS)
        cls.bob = make_key(cls.home0, BOB, "rsa3072", "rsa3072", "")
        other = os.path.join(cls.fixture, "other")
        os.mkdir(other, 0o700)
        cls.carol = make_key(other, CAROL, "ed25519", "cv25519", "")
        cls.carol_key = gpg(other, "--armor", "--export", cls.carol).stdout
        kill_agent(other)
        kill_agent(cls.home0)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.fixture, ignore_errors=True)

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="wx-gpg2-")
        self.home = os.path.join(self.dir, "gnupg")
        copy_home(self.home0, self.home)
        self.pgppath = os.path.join(self.dir, "pgp")
        os.mkdir(self.pgppath)
        with open(os.path.join(self.pgppath, "CONFIG.TXT"), "w") as f:
            f.write('MyName = "Ann"\r\nPubRing = %s/pubring.kbx\r\n' % self.home)
        self.work = os.path.join(self.dir, "work")
        os.mkdir(self.work)
        self.write("WENDAX.TMP", TEXT)
        self.tmp = os.path.join(self.dir, "tmp")
        os.mkdir(self.tmp)

    def tearDown(self):
        kill_agent(self.home)
        shutil.rmtree(self.dir, ignore_errors=True)

    def export(self, name, what, secret=False):
        path = os.path.join(self.dir, name)
        data = gpg(self.home, "--export-secret-keys" if secret else "--export", what).stdout
        with open(path, "wb") as f:
            f.write(data)
        return path

    def assertNoTrace(self):
        self.assertEqual(os.listdir(self.tmp), [])
        for root, _, files in os.walk(self.dir):
            for f in files:
                if not stat.S_ISREG(os.lstat(os.path.join(root, f)).st_mode):
                    continue  # the agent's sockets
                with open(os.path.join(root, f), "rb") as fh:
                    self.assertNotIn(ANN_PASS.encode(), fh.read(), f)


class Gnupg2MessageTest(Gnupg2Case):
    def sq(self, *args):
        r = subprocess.run(["sq", *args], capture_output=True, cwd=self.work)
        return r.returncode, r.stdout, r.stderr.decode()

    def test_signatures_verify_with_gpg_and_sq_and_check_back(self):
        ann_cert = self.export("ann.pgp", self.ann)
        for args, name in ((["-sat", "+clearsig=on"], "clear"), (["-sa"], "signed"),
                           (["-sa", "-t"], "signedtext")):
            with self.subTest(args=args):
                code, out = self.pgp(*args, "WENDAX.TMP", "-o", name, "-z", ANN_PASS)
                self.assertEqual(code, 0, out)
                self.assertIn("A secret key is required to make a signature.", out)
                made = self.read(name + ".asc")
                self.assertTrue(made.startswith(b"-----BEGIN PGP SIGNED MESSAGE-----" if
                                                name == "clear" else b"-----BEGIN PGP MESSAGE"))
                r = gpg(self.home, "--status-fd", "1", "-o", "-", "--decrypt", self.path(name + ".asc"))
                self.assertIn(b"[GNUPG:] GOODSIG", r.stdout)
                code, plain, err = self.sq("verify", "--signer-cert", ann_cert, name + ".asc")
                self.assertEqual(code, 0, err)
                self.assertEqual(plain.replace(b"\r\n", b"\n"), TEXT.replace(b"\r\n", b"\n"))
                code, out = self.pgp(name + ".asc", "-o", name + ".out")
                self.assertEqual(code, 0, out)
                self.assertIn('Good signature from user "%s".' % ANN, out)
                self.assertRegex(out, r"Signature made \d{4}/\d\d/\d\d \d\d:\d\d GMT using 255-bit key")
                self.assertEqual(self.read(name + ".out").replace(b"\r\n", b"\n"),
                                 TEXT.replace(b"\r\n", b"\n"))
        self.assertNoTrace()

    def test_encrypted_messages_decrypt_with_gpg_and_sq_and_back(self):
        bob_secret = self.export("bob.key", self.bob, secret=True)
        ann_cert = self.export("ann.pgp", self.ann)
        self.write("list.lst", b"Bob\r\n\r\n")
        cases = ((["-ea", "WENDAX.TMP", "-o", "e1", "Bob"], False),
                 (["-ea", "WENDAX.TMP", "-o", "e2", "-@list.lst", "Ann"], False),
                 (["-sea", "WENDAX.TMP", "-o", "e3", "-u", "Ann", "-z", ANN_PASS, "Bob"], True))
        for args, signed in cases:
            name = args[3]
            with self.subTest(args=args):
                code, out = self.pgp(*args)
                self.assertEqual(code, 0, out)
                self.assertIn("Recipients' public key(s) will be used to encrypt.", out)
                self.assertIn("Transport armor file: %s.asc" % name, out)
                code, plain, err = self.sq("decrypt", "--recipient-key", bob_secret,
                                           *(["--signer-cert", ann_cert] if signed else []),
                                           name + ".asc")
                self.assertEqual(code, 0, err)
                self.assertEqual(plain, TEXT)
                r = gpg(self.home, "--passphrase", ANN_PASS, "--status-fd", "1", "-o", "-",
                        "--decrypt", self.path(name + ".asc"))
                self.assertIn(b"DECRYPTION_OKAY", r.stdout)
                self.assertEqual(signed, b"[GNUPG:] GOODSIG" in r.stdout)
                # Bob's key has no pass phrase: wendax-pgp asks nothing (no terminal here).
                code, out = self.pgp(name + ".asc", "-o", name + ".out", "+batchmode")
                self.assertEqual(code, 0, out)
                self.assertIn("File is encrypted.  Secret key is required to read it.", out)
                self.assertEqual(signed, 'Good signature from user "%s".' % ANN in out, out)
                self.assertEqual(self.read(name + ".out"), TEXT)
        self.assertNoTrace()

    def test_a_modern_recipient_reaches_gpg_by_its_whole_fingerprint(self):
        # As Wendax names a version-4 key: "0x" and its fingerprint in pgpusers.lst.
        self.write("pgpusers.lst", ("0x%s\r\n" % self.bob).encode())
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "m", "+batchmode", "+verbose=2",
                             "-@pgpusers.lst")
        self.assertEqual(code, 0, out)
        self.assertIn("--recipient %s" % self.bob, out)
        self.assertIn("Key for user ID: " + BOB, out)

    def test_names_take_keys_by_pgps_rule_and_gpg_lists_only_those(self):
        cafe = "cafebabe <cb@example.org>"  # eight hex digits: a key ID to gpg alone
        second = "Ann Second <ann2@example.org>"
        for uid in (cafe, second):
            make_key(self.home, uid, "ed25519", "cv25519", "")
        cases = [("CAFEBABE", cafe), ("aNN", ANN), ("<ann2@", second), ("second <", second),
                 ("0x" + self.bob[-8:], BOB), ("0x" + self.bob[-16:], BOB), ("0x" + self.bob, BOB)]
        for name, uid in cases:
            with self.subTest(name=name):
                code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "m", "+batchmode", "+force",
                                     "+verbose=2", name)
                self.assertEqual(code, 0, out)
                self.assertIn("Key for user ID: " + uid, out)
                listings = [l for l in out.splitlines()
                            if l.startswith("Running: ") and "--list-keys" in l]
                self.assertEqual(len(listings), 1, out)
                self.assertIn("--list-keys -- ", listings[0])
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "s", "+batchmode", "-u", "ann SECOND")
        self.assertEqual(code, 0, out)
        self.assertIn("Key for user ID: " + second, out)
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "n", "+batchmode", "nobody")
        self.assertEqual(code, 21, out)
        self.assertIn("Key matching userid 'nobody' not found in file '%s/pubring.kbx'" % self.home,
                      out)

    def test_what_gpg_made_is_read_and_a_bad_signature_is_told(self):
        gpg(self.home, "--passphrase", ANN_PASS, "-u", self.ann, "-r", self.bob, "--armor",
            "-o", self.path("g.asc"), "--sign", "--encrypt", self.path("WENDAX.TMP"))
        code, out = self.pgp("g.asc", "-o", "g.out", "+batchmode")
        self.assertEqual(code, 0, out)
        self.assertIn('Good signature from user "%s".' % ANN, out)
        self.assertEqual(self.read("g.out"), TEXT)
        gpg(self.home, "--passphrase", ANN_PASS, "-u", self.ann, "-o", self.path("c.asc"),
            "--clearsign", self.path("WENDAX.TMP"))
        self.write("c.asc", self.read("c.asc").replace(b"signed line", b"forged line"))
        code, out = self.pgp("c.asc", "-o", "c.out", "+batchmode")
        self.assertEqual(code, 30, out)
        self.assertIn("WARNING: Bad signature, doesn't match file contents!", out)
        self.assertIn('Bad signature from user "%s".' % ANN, out)
        self.assertRegex(out, r"Signature made \d{4}/\d\d/\d\d \d\d:\d\d GMT")
        # To Ann, whose pass phrase is needed (the agent has forgotten it) and not given.
        kill_agent(self.home)
        gpg(self.home, "-r", self.ann, "-o", self.path("a.gpg"), "--encrypt", self.path("WENDAX.TMP"))
        code, out = self.pgp("a.gpg", "-o", "a.out", "+batchmode")
        self.assertEqual(code, 4, out)
        self.assertFalse(os.path.exists(self.path("a.out")))

    def test_pass_phrase_asked_when_gpg_asks_and_then_cached(self):
        code, out = self.pgp_on_terminal(["-sa", "WENDAX.TMP", "-o", "one"], [ANN_PASS],
                                         prompt=b"pass phrase: ")
        self.assertEqual(code, 0, out)
        self.assertIn('Key for user ID "%s"' % ANN, out)
        self.assertNotIn(ANN_PASS, out)  # typed without echo
        # The agent has it now: the second signature asks nothing (and there is no answer).
        code, out = self.pgp_on_terminal(["-sa", "WENDAX.TMP", "-o", "two"], [],
                                         prompt=b"pass phrase: ")
        self.assertEqual(code, 0, out)
        self.assertNotIn("pass phrase", out)
        self.assertTrue(os.path.exists(self.path("two.asc")))
        self.assertNoTrace()

    def test_typed_pass_phrase_is_nowhere_in_memory_afterwards(self):
        gpg(self.home, "-r", self.ann, "-o", self.path("a.gpg"), "--encrypt", self.path("WENDAX.TMP"))
        self.write("a.out", b"older text\n")  # so that a question comes after the decryption
        with pgp_test.PtySession(self, ["a.gpg", "-o", "a.out"], core_limit=True) as s:
            s.expect(b"Enter pass phrase: ")
            self.assertGreater(s.locked_kb(), 0)
            self.assertEqual(s.core_limit(), "0")
            s.send(ANN_PASS)
            s.expect(b"Overwrite (y/N)? ")
            self.assertEqual(s.locked_kb(), 0)
            self.assertTrue(s.memory_holds(b"a.out"))
            self.assertFalse(s.memory_holds(ANN_PASS.encode()))
            s.send("y")
            code, out = s.finish()
        self.assertEqual(code, 0, out)
        self.assertEqual(self.read("a.out"), TEXT)

    def test_wrong_pass_phrase_three_times_gives_pgp_codes(self):
        code, out = self.pgp_on_terminal(["-sa", "WENDAX.TMP", "-o", "s", "-z", "wrong"],
                                         ["nope", "never"], prompt=b"pass phrase: ")
        self.assertEqual(code, 20, out)
        self.assertEqual(out.count("Bad pass phrase"), 3, out)
        self.assertFalse(os.path.exists(self.path("s.asc")))
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "s", "-z", "wrong", "+batchmode")
        self.assertEqual(code, 20, out)
        gpg(self.home, "-r", self.ann, "-o", self.path("a.gpg"), "--encrypt", self.path("WENDAX.TMP"))
        code, out = self.pgp_on_terminal(["a.gpg", "-o", "a.out"], ["no", "nope", "never"],
                                         prompt=b"pass phrase: ")
        self.assertEqual(code, 31, out)
        self.assertIn("Bad pass phrase", out)
        self.assertFalse(os.path.exists(self.path("a.out")))
        self.assertNoTrace()


class Gnupg2KeyTest(Gnupg2Case):
    def colons(self, *args):
        return gpg(self.home, "--with-colons", *args).stdout.decode()

    def test_generate_certify_view_and_remove(self):
        new_uid = "Nina New <nina@example.org>"
        code, out = self.pgp_on_terminal(["-kg"], ["1", new_uid, "nina pass", "nina pass"],
                                         prompt=(b"1, 2 or 3: ", b"public key: ",
                                                 b"pass phrase: ", b"again: "))
        self.assertEqual(code, 0, out)
        self.assertIn("Ed25519", out)
        listing = self.colons("--list-keys", new_uid)
        self.assertIn(":ed25519:", listing)
        self.assertIn(":cv25519:", listing)
        nina = fingerprint(self.home, new_uid)
        # Nina certifies Bob's key.
        code, out = self.pgp_on_terminal(["-ks", "Bob", "-u", "Nina"], ["y", "nina pass"],
                                         prompt=(b"? ", b"pass phrase: "))
        self.assertEqual(code, 0, out)
        self.assertIn("Key signature certificate added.", out)
        sigs = self.colons("--check-sigs", self.bob)
        self.assertIn("sig:!::22:" + nina[-16:], sigs)
        code, out = self.pgp("-kvc", "Bob")
        self.assertEqual(code, 0, out)
        spaced = " ".join(self.bob[i:i + 4] for i in range(0, 20, 4)) + "  " + \
            " ".join(self.bob[i:i + 4] for i in range(20, 40, 4))
        self.assertIn("Key fingerprint =  " + spaced, out)
        self.assertIn("3072/" + self.bob[-8:], out)
        # Bob's signature from Nina goes again, and then Bob himself.
        code, out = self.pgp_on_terminal(["-krs", "Bob"], ["n", "y"])
        self.assertEqual(code, 0, out)
        self.assertNotIn("sig:!::22:" + nina[-16:], self.colons("--check-sigs", self.bob))
        code, out = self.pgp_on_terminal(["-kr", "Bob"], ["y", "y"])
        self.assertEqual(code, 0, out)
        self.assertIn("Key removed from key ring.", out)
        self.assertNotIn(self.bob, self.colons("--list-keys"))
        self.assertIn(self.ann, self.colons("--list-secret-keys"))
        self.assertNoTrace()

    def test_add_keys_shows_fingerprints_and_asks(self):
        self.write("carol.asc", self.carol_key)
        code, out = self.pgp_on_terminal(["-ka", "carol.asc"], ["n"])
        self.assertEqual(code, 0, out)
        self.assertIn("Key fingerprint =  " + self.carol[:4], out)
        self.assertNotIn(self.carol, self.colons("--list-keys"))
        # A key file given as a message is offered for adding too.
        code, out = self.pgp_on_terminal(["carol.asc"], ["y"])
        self.assertEqual(code, 0, out)
        self.assertIn("1 new key added", out)
        self.assertIn(self.carol, self.colons("--list-keys"))
        code, out = self.pgp("-ka", "carol.asc", "+batchmode")
        self.assertIn("already in key ring", out)

    def test_edit_adds_a_user_id_and_changes_the_pass_phrase(self):
        code, out = self.pgp_on_terminal(
            ["-ke", "Ann"], ["y", "Ann Second <ann2@example.org>", "y", ANN_PASS, ANN_PASS,
                             "new pass", "new pass"],
            prompt=(b"? ", b"new user ID: ", b"pass phrase: ", b"again: "))
        self.assertEqual(code, 0, out)
        # The current pass phrase is asked for first, and each is named.
        self.assertLess(out.index("Enter your current pass phrase: "),
                        out.index("Enter the new pass phrase: "))
        self.assertIn("You need a pass phrase to unlock your Ed25519 secret key.", out)
        self.assertIn("Ann Second <ann2@example.org>", self.colons("--list-keys", self.ann))
        kill_agent(self.home)  # the cache forgotten: the new pass phrase must be asked
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "n", "-z", "new pass", "+batchmode")
        self.assertEqual(code, 0, out)


class Gnupg2BadInputTest(Gnupg2Case):
    def test_home_others_can_write_is_refused(self):
        os.chmod(self.home, 0o777)
        try:
            code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "s", "-z", ANN_PASS)
        finally:
            os.chmod(self.home, 0o700)
        self.assertEqual(code, 51, out)
        self.assertIn("can be written by other users", out)
        self.assertFalse(os.path.exists(self.path("s.asc")))

    def test_damaged_keybox_gives_a_clear_message(self):
        box = os.path.join(self.home, "pubring.kbx")
        with open(box, "rb") as f:
            head = f.read(32)
        with open(box, "wb") as f:
            f.write(head + b"\xff" * 200)
        for args in (["-ea", "WENDAX.TMP", "-o", "e", "Bob"], ["-kv"],
                     ["-sa", "WENDAX.TMP", "-o", "e", "-z", ANN_PASS]):
            code, out = self.pgp(*args)
            self.assertEqual(code, 51, out)
            self.assertIn("gpg cannot read the keybox '%s'" % box, out)
            self.assertFalse(os.path.exists(self.path("e.asc")))

    def test_missing_gpg_has_its_own_code(self):
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        code, out = self.pgp("-kv", env={"PATH": bin_dir})
        self.assertEqual(code, 50, out)
        self.assertIn("install the Debian package gnupg", out)

    def test_hanging_gpg_is_stopped_and_nothing_changes(self):
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        fake = os.path.join(bin_dir, "gpg")
        with open(fake, "w") as f:
            f.write("#!/bin/sh\nexec sleep 600\n")
        os.chmod(fake, 0o755)
        e = dict(os.environ, PGPPATH=self.pgppath, TMPDIR=self.tmp, PATH=bin_dir + ":/usr/bin:/bin")
        p = subprocess.Popen([pgp_test.PGP, "-sa", "WENDAX.TMP", "-o", "s", "-z", ANN_PASS],
                             cwd=self.work, env=e, stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, start_new_session=True)
        time.sleep(1)
        p.send_signal(signal.SIGINT)
        out, _ = p.communicate(timeout=20)
        self.assertEqual(p.returncode, 6, out)
        self.assertEqual(self.read("WENDAX.TMP"), TEXT)
        self.assertFalse(os.path.exists(self.path("s.asc")))
        ps = subprocess.run(["pgrep", "-f", fake], capture_output=True, text=True).stdout
        self.assertEqual(ps.strip(), "")
        self.assertEqual(os.listdir(self.tmp), [])

    def test_gpg_that_dies_changes_nothing(self):
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        with open(os.path.join(bin_dir, "gpg"), "w") as f:
            f.write("#!/bin/sh\nkill -KILL $$\n")
        os.chmod(os.path.join(bin_dir, "gpg"), 0o755)
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "s", "-z", ANN_PASS,
                             env={"PATH": bin_dir + ":/usr/bin:/bin"})
        self.assertEqual(code, 51, out)
        self.assertIn("gpg died (signal 9)", out)
        self.assertEqual(self.read("WENDAX.TMP"), TEXT)
        self.assertFalse(os.path.exists(self.path("s.asc")))
        self.assertEqual(os.listdir(self.tmp), [])

    def test_an_agent_that_refuses_loopback_is_named_with_what_to_set(self):
        kill_agent(self.home)
        with open(os.path.join(self.home, "gpg-agent.conf"), "w") as f:
            f.write("no-allow-loopback-pinentry\n")
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "s", "-z", ANN_PASS,
                             env={"GPG_TTY": "", "DISPLAY": "", "WAYLAND_DISPLAY": ""})
        self.assertEqual(code, 51, out)
        self.assertIn("does not take pass phrases from wendax-pgp", out)
        self.assertIn("no-allow-loopback-pinentry", out)
        self.assertIn("Put the line allow-loopback-pinentry in '%s/gpg-agent.conf'" % self.home, out)
        self.assertNotIn("keybox", out)
        self.assertFalse(os.path.exists(self.path("s.asc")))

    def test_an_agent_that_refuses_loopback_asks_with_its_own_pinentry_on_our_terminal(self):
        if not shutil.which("pinentry-curses"):
            self.skipTest("pinentry-curses is not installed")
        kill_agent(self.home)
        with open(os.path.join(self.home, "gpg-agent.conf"), "w") as f:
            f.write("no-allow-loopback-pinentry\npinentry-program %s\n"
                    % shutil.which("pinentry-curses"))
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "GPG_TTY")}
        env["TERM"] = "xterm"
        with unittest.mock.patch.dict(os.environ, env, clear=True):
            code, out = self.pgp_on_terminal(["-sa", "WENDAX.TMP", "-o", "s"], [ANN_PASS + "\r"],
                                             prompt=b"Passphrase:", enter=False)
        self.assertEqual(code, 0, out)
        r = gpg(self.home, "--status-fd", "1", "--verify", self.path("s.asc"), check=False)
        self.assertIn(b"GOODSIG", r.stdout)

    def test_escape_sequences_in_a_user_id_are_not_shown(self):
        evil = "Evil \x1b]2;owned\x07\x1b[2J <evil@example.org>"
        gpg(self.home, "--passphrase", "", "--quick-gen-key", evil, "ed25519", "default", "never")
        code, out = self.pgp("-kv")
        self.assertEqual(code, 0, out)
        self.assertNotIn("\x1b", out)
        self.assertIn("Evil ?]2;owned??[2J <evil@example.org>", out)


class Gnupg2HomeTest(Gnupg2Case):
    """The GnuPG home is the directory PubRing names; long pass phrases and damaged homes
    get messages that name the real cause."""

    def test_a_keybox_that_is_a_link_keeps_the_home_where_pubring_names_it(self):
        elsewhere = os.path.join(self.dir, "elsewhere")
        os.mkdir(elsewhere, 0o700)
        box = os.path.join(self.home, "pubring.kbx")
        shutil.move(box, os.path.join(elsewhere, "pubring.kbx"))
        os.symlink(os.path.join(elsewhere, "pubring.kbx"), box)
        before = sorted(os.listdir(elsewhere))
        target_sha = pgp_test.sha(os.path.join(elsewhere, "pubring.kbx"))
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "s", "-z", ANN_PASS)
        self.assertEqual(code, 0, out)
        self.write("carol.asc", self.carol_key)
        code, out = self.pgp("-ka", "carol.asc", "+batchmode", "+force")
        self.assertEqual(code, 51, out)
        self.assertIn("The keybox '%s' is a link" % box, out)
        self.assertTrue(os.path.islink(box))
        self.assertEqual(sorted(os.listdir(elsewhere)), before)  # no agent, no keybox~
        self.assertEqual(pgp_test.sha(os.path.join(elsewhere, "pubring.kbx")), target_sha)

    def colons(self, *args):
        return gpg(self.home, "--with-colons", *args).stdout.decode()

    def keygrips(self):
        d = os.path.join(self.home, "private-keys-v1.d")
        return sorted(f for f in os.listdir(d) if f.endswith(".key"))

    def test_an_interrupted_key_generation_leaves_no_key_material(self):
        def interrupt(pid):
            time.sleep(0.3)  # gpg-agent is making the key now
            os.kill(pid, signal.SIGINT)

        def kill_gpg(pid):
            time.sleep(0.3)
            for entry in os.listdir("/proc"):  # the gpg that this wendax-pgp started
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                    with open("/proc/%s/comm" % entry) as f:
                        comm = f.read().strip()
                except (OSError, IndexError):
                    continue
                if comm == "gpg" and int(fields[1]) == pid:
                    os.kill(int(entry), signal.SIGKILL)

        for action, wanted in ((interrupt, 6), (kill_gpg, 51)):
            with self.subTest(action=action.__name__):
                def keys():  # the trustdb's own line changes with its checks
                    return [l for l in self.colons("--list-keys").splitlines()
                            if not l.startswith("tru:")]

                grips, pub = self.keygrips(), keys()
                code, out = self.pgp_on_terminal(
                    ["-kg"], ["3", "Kim Stopped <kim@example.org>", "kim pass", "kim pass"],
                    prompt=(b"1, 2 or 3: ", b"public key: \r\n", b"pass phrase: ", b"again: "),
                    when=(b"Generating the key", action))
                self.assertEqual(code, wanted, out)
                self.assertIn("no key was made" if wanted == 6 else "No key was made.", out)
                self.assertEqual(self.keygrips(), grips, out)
                self.assertEqual(keys(), pub)

    def test_pass_phrases_longer_than_the_agent_takes_are_refused_naming_the_limit(self):
        for length in (256, 1000):
            with self.subTest(length=length):
                code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "s", "-z", "x" * length)
                self.assertEqual(code, 5, out)
                self.assertIn("The pass phrase is %d bytes long; gpg-agent takes at most 255 "
                              "bytes." % length, out)
                self.assertFalse(os.path.exists(self.path("s.asc")))

    def test_a_read_only_home_is_named_as_such(self):
        kill_agent(self.home)
        probe = subprocess.run(["unshare", "-m", "true"], capture_output=True)
        if probe.returncode != 0:
            self.skipTest("no mount namespace here (unshare -m)")
        script = ('mount --bind "$H" "$H" && mount -o remount,ro,bind "$H" && cd "$W" && '
                  '"$P" -sa WENDAX.TMP -o s -z "$Z" +batchmode; echo "code=$?"; '
                  '"$P" -kv Ann; echo "code=$?"')
        e = dict(os.environ, PGPPATH=self.pgppath, TMPDIR=self.tmp, H=self.home, W=self.work,
                 P=pgp_test.PGP, Z=ANN_PASS)
        r = subprocess.run(["unshare", "-m", "sh", "-c", script], capture_output=True, env=e,
                           stdin=subprocess.DEVNULL, timeout=60)
        out = r.stdout.decode() + r.stderr.decode()
        self.assertIn("code=51", out)
        self.assertIn("The GnuPG home '%s' is read-only" % self.home, out)
        self.assertIn("gpg-agent cannot start", out)
        self.assertIn("code=0", out)  # its keys are still listed
        self.assertNotIn("keybox", out.split("code=51")[0])
        self.assertFalse(os.path.exists(self.path("s.asc")))

    def test_diagnoses_name_the_real_cause(self):
        box = os.path.join(self.home, "pubring.kbx")
        keys = os.path.join(self.home, "private-keys-v1.d")
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "s", "-u", "Nobody", "-z", ANN_PASS)
        self.assertEqual(code, 20, out)
        self.assertIn("not found in the GnuPG home '%s'" % self.home, out)
        kill_agent(self.home)
        shutil.move(keys, keys + ".away")
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "s", "-z", ANN_PASS)
        # gpg-agent makes the directory anew when it starts: then it is empty.
        self.assertRegex(out, r"\(it has no private-keys-v1.d\)|\(its private-keys-v1.d holds "
                              r"no secret key\)")
        kill_agent(self.home)
        shutil.rmtree(keys, ignore_errors=True)
        shutil.move(keys + ".away", keys)
        with open(box, "rb") as f:
            whole = f.read()
        for cut in (0, 5):
            with open(box, "wb") as f:
                f.write(whole[:cut])
            code, out = self.pgp("-kv")
            self.assertEqual(code, 51, out)
            self.assertIn("it is %d bytes long, too short for a keybox header" % cut, out)
        os.unlink(box)
        os.mkfifo(box)
        code, out = self.pgp("-kv")
        self.assertEqual(code, 51, out)
        self.assertIn("it is not a regular file", out)
        for text in ("secring.pgp", "[0 Keys]"):
            self.assertNotIn(text, out)


class Gnupg2TrustTest(Gnupg2Case):
    """Ann and Bob are the home's own keys (ultimately trusted); Carol is added, certified
    by no one, so gpg calls her key not valid."""

    WARNING = ("WARNING:  Because this public key is not certified with a trusted signature, "
               "it is not known with high confidence that this public key actually belongs "
               'to: "%s".')
    QUESTION = "Are you sure you want to use this public key (y/N)?"

    def add_carol(self):
        path = os.path.join(self.dir, "carol.asc")
        with open(path, "wb") as f:
            f.write(self.carol_key)
        gpg(self.home, "--import", path)

    def test_a_key_that_is_not_valid_is_warned_of_and_asked_about(self):
        self.add_carol()
        for answers, code_wanted in ((["n"], 52), (["y"], 0)):
            with self.subTest(answers=answers):
                code, out = self.pgp_on_terminal(["-ea", "WENDAX.TMP", "-o", "c", "Carol"], answers)
                self.assertEqual(code, code_wanted, out)
                self.assertIn(self.WARNING % CAROL, out)
                self.assertIn(self.QUESTION, out)
                self.assertEqual(os.path.exists(self.path("c.asc")), code == 0)
        r = gpg(self.home, "--list-packets", self.path("c.asc"), check=False)
        self.assertIn('"%s"' % CAROL, r.stderr.decode())  # encrypted to her key
        # +batchmode answers no; +force does not vouch for a key.
        os.unlink(self.path("c.asc"))
        for extra in (["+batchmode"], ["+batchmode", "+force"]):
            code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "c", *extra, "Carol")
            self.assertEqual(code, 52, out)
            self.assertIn("was not accepted; nothing was encrypted", out)
            self.assertFalse(os.path.exists(self.path("c.asc")))

    def test_own_and_certified_keys_pass_without_a_question(self):
        self.add_carol()
        gpg(self.home, "--passphrase", ANN_PASS, "-u", self.ann, "--quick-sign-key", self.carol)
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "m", "+batchmode", "Ann", "Bob", "Carol")
        self.assertEqual(code, 0, out)
        self.assertNotIn("WARNING", out)

    def test_expired_and_revoked_recipients_are_refused_by_name(self):
        gpg(self.home, "--quick-set-expire", self.bob, "seconds=1")
        time.sleep(2)
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "m", "Bob")
        self.assertEqual(code, 53, out)
        self.assertIn('The key of "%s" (key ID %s) has expired' % (BOB, self.bob[-8:]), out)
        gpg(self.home, "--passphrase", ANN_PASS, "--gen-revoke", "--output",
            self.path("rev.asc"), self.ann, input=b"y\n0\n\ny\n", check=False)
        rev = os.path.join(self.home, "openpgp-revocs.d", self.ann + ".rev")
        with open(rev, "rb") as f:
            cert = f.read().replace(b":-----BEGIN", b"-----BEGIN")
        self.write("rev.asc", cert)
        gpg(self.home, "--import", self.path("rev.asc"))
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "m", "Ann")
        self.assertEqual(code, 53, out)
        self.assertIn('The key of "%s" (key ID %s) has been revoked' % (ANN, self.ann[-8:]), out)
        self.assertFalse(os.path.exists(self.path("m.asc")))

    def test_check_of_a_signer_that_is_not_valid_warns(self):
        self.add_carol()
        other = os.path.join(self.fixture, "other")
        gpg(other, "--clearsign", "-o", self.path("c.asc"), self.path("WENDAX.TMP"))
        kill_agent(other)
        code, out = self.pgp("c.asc", "-o", "c.out", "+batchmode")
        self.assertEqual(code, 0, out)
        good = out.index('Good signature from user "%s".' % CAROL)
        self.assertGreater(out.index(self.WARNING % CAROL), good)
        # Ann's own signature carries no warning.
        code, out = self.pgp("-sat", "+clearsig=on", "WENDAX.TMP", "-o", "a", "-z", ANN_PASS)
        code, out = self.pgp("a.asc", "-o", "a.out", "+batchmode")
        self.assertEqual(code, 0, out)
        self.assertIn('Good signature from user "%s".' % ANN, out)
        self.assertNotIn("WARNING", out)


class MixedKeysTest(Gnupg2Case):
    """A PGP 2.x keyring on gpg1 that holds a version-3 key and Bob's newer RSA key."""

    def test_encrypting_to_both_kinds_is_refused_before_anything_runs(self):
        ring_dir = os.path.join(self.dir, "ring")
        os.mkdir(ring_dir)
        info = pgp_test.keygen(ring_dir, ["alice"])
        for name in ("pubring.pgp", "secring.pgp"):
            shutil.copy(os.path.join(ring_dir, name), self.pgppath)
        with open(os.path.join(self.pgppath, "CONFIG.TXT"), "w") as f:
            f.write('MyName = "Alice"\r\n')
        self.write("bob.asc", gpg(self.home, "--armor", "--export", self.bob).stdout)
        code, out = self.pgp("-ka", "bob.asc", "+force", "+batchmode")
        self.assertEqual(code, 0, out)
        ring = os.path.join(self.pgppath, "pubring.pgp")
        before = pgp_test.sha(ring)
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "m", "Alice", "Bob")
        self.assertEqual(code, 24, out)
        self.assertIn("PGP 2.x keys:\n   %s/%s" % (info["alice"]["bits"], info["alice"]["keyid"][-8:]), out)
        self.assertIn("Newer keys:\n  3072/" + self.bob[-8:], out)
        self.assertFalse(os.path.exists(self.path("m.asc")))
        self.assertEqual(pgp_test.sha(ring), before)
        # Each kind alone still encrypts; Bob's key, added but certified by no one, once
        # the user says yes to it.
        code, out = self.pgp("-ea", "WENDAX.TMP", "-o", "Alice", "+batchmode", "Alice")
        self.assertEqual(code, 0, out)
        code, out = self.pgp_on_terminal(["-ea", "WENDAX.TMP", "-o", "Bob", "Bob"], ["y"])
        self.assertEqual(code, 0, out)


class GnupgHomeTest(Gnupg2Case):
    """A GnuPG 2 home with no PGP directory: named by PGPPATH itself, or found without one
    ($GNUPGHOME, else ~/.gnupg); signing takes gpg.conf's default-key."""

    def signer(self, name):
        r = gpg(self.home, "--status-fd", "1", "-o", "-", "--decrypt", self.path(name))
        good = [l for l in r.stdout.decode().splitlines() if l.startswith("[GNUPG:] GOODSIG ")]
        self.assertEqual(len(good), 1, r.stdout)
        return good[0].split()[2]

    def pgp_without_pgppath(self, *args, env):
        e = dict(os.environ, TMPDIR=self.tmp, **env)
        for name in ("PGPPATH", "PGPPASS", *(n for n in ("GNUPGHOME",) if n not in env)):
            e.pop(name, None)
        r = subprocess.run([pgp_test.PGP, *args], cwd=self.work, capture_output=True, env=e,
                           stdin=subprocess.DEVNULL, start_new_session=True, timeout=60)
        return r.returncode, r.stdout.decode("latin-1") + r.stderr.decode("latin-1")

    def test_pgppath_naming_the_home_signs_as_its_default_key(self):
        code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "first", "-z", ANN_PASS, pgppath=self.home)
        self.assertEqual(code, 0, out)
        self.assertEqual(self.signer("first.asc"), self.ann[-16:])  # the first secret key
        for written in (self.bob, "0x" + self.bob[-16:], self.bob[-8:], BOB):
            with self.subTest(default_key=written):
                with open(os.path.join(self.home, "gpg.conf"), "w") as f:
                    f.write("# the key to sign with\ndefault-key %s\n" % written)
                code, out = self.pgp("-sa", "WENDAX.TMP", "-o", "chosen", "+force",
                                     pgppath=self.home + "/")
                self.assertEqual(code, 0, out)
                self.assertEqual(self.signer("chosen.asc"), self.bob[-16:])
        self.assertNoTrace()

    def test_without_pgppath_the_home_is_found_and_dot_pgp_comes_first(self):
        with open(os.path.join(self.home, "gpg.conf"), "w") as f:
            f.write("default-key %s\n" % self.bob)
        user = os.path.join(self.dir, "user")
        os.mkdir(user, 0o700)
        # $GNUPGHOME names it.
        code, out = self.pgp_without_pgppath("-sa", "WENDAX.TMP", "-o", "env",
                                             env={"HOME": user, "GNUPGHOME": self.home})
        self.assertEqual(code, 0, out)
        self.assertEqual(self.signer("env.asc"), self.bob[-16:])
        # ~/.gnupg, with no GNUPGHOME.
        os.symlink(self.home, os.path.join(user, ".gnupg"))
        code, out = self.pgp_without_pgppath("-sa", "WENDAX.TMP", "-o", "dot", env={"HOME": user})
        self.assertEqual(code, 0, out)
        self.assertEqual(self.signer("dot.asc"), self.bob[-16:])
        # A ~/.pgp is the PGP directory as ever: its keyrings, not the home's.
        os.mkdir(os.path.join(user, ".pgp"))
        code, out = self.pgp_without_pgppath("-sa", "WENDAX.TMP", "-o", "pgp", env={"HOME": user})
        self.assertNotEqual(code, 0, out)
        self.assertIn("/.pgp/", out)
        # Nothing at all: the PGP directory that is missing is named.
        empty = os.path.join(self.dir, "empty")
        os.mkdir(empty)
        code, out = self.pgp_without_pgppath("-sa", "WENDAX.TMP", env={"HOME": empty})
        self.assertNotEqual(code, 0, out)
        self.assertIn("The PGPPATH directory '%s/.pgp' does not exist." % empty, out)


if __name__ == "__main__":
    pgp_test.main()  # its options, then the tests of this file (unittest's __main__)
