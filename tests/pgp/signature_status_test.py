#!/usr/bin/env python3
"""wendax-pgp --signature-status, one row per kind of signed block, against gpg's or gpg1's
own status on the same block and against wendax-pgp's check of the file (what Check
signature shows): PGP 2.x rings on gpg1, and GnuPG 2 homes on gpg.

Usage: signature_status_test.py --pgp PATH/wendax-pgp --keygen PATH/make_keyring.py [args]
"""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gpg2_test  # noqa: E402
import pgp_test  # noqa: E402

TEXT = pgp_test.TEXT
NOT_CERTIFIED = "WARNING:  Because this public key is not certified with a trusted signature"


class StatusRows:
    """What both engines' rows share: the status line, the check, and how they agree."""

    def status(self, name):
        code, out = self.pgp("--signature-status", name)
        lines = [l for l in out.splitlines() if l.startswith("SIGSTATUS ")]
        self.assertEqual(len(lines), 1, out)
        fields = lines[0].split(" ", 4)
        return fields[1], fields[2], fields[3], fields[4]

    def check(self, name):
        """wendax-pgp's check of the file, as Check signature runs it."""
        code, out = self.pgp(name, "-o", name + ".out", "+batchmode", "+force")
        if os.path.exists(self.path(name + ".out")):
            os.unlink(self.path(name + ".out"))
        return out

    def assertAgrees(self, name, state, judge_words, valid=None, user=None):
        """The status line says state; the judge's status (gpg or gpg1 on the same block)
        holds judge_words; the check says the same; valid and user when given."""
        got, keyid, validity, uid = self.status(name)
        self.assertEqual(got, state, (name, keyid, validity, uid))
        judged = self.judge(name)
        for w in judge_words:
            self.assertIn(w, judged, (name, judged))
        checked = self.check(name)
        good = state in ("GOODSIG", "EXPKEYSIG", "REVKEYSIG", "EXPSIG")
        self.assertEqual('Good signature from user' in checked, good, checked)
        self.assertEqual('Bad signature from user' in checked, state == "BAD", checked)
        self.assertEqual("Can't find the right public key" in checked, state == "NOKEY", checked)
        self.assertEqual("signer's key has expired" in checked, state == "EXPKEYSIG", checked)
        self.assertEqual("has been revoked" in checked, state == "REVKEYSIG", checked)
        if valid is not None:
            self.assertEqual(validity in ("u", "f"), valid, validity)
            self.assertEqual(NOT_CERTIFIED in checked, not valid, checked)
        if user is not None:
            self.assertEqual(uid, user)
            self.assertIn('user "%s"' % user, checked)
        if good or state in ("BAD", "NOKEY"):
            self.assertRegex(keyid, "^[0-9A-F]{16}$")
            self.assertIn(keyid, judged)
        return keyid

    def quoted(self, signed):
        return b"".join(b" JS> " + l for l in signed.splitlines(True))


class Pgp2StatusTest(pgp_test.PgpCase, StatusRows):
    """A PGP 2.x ring on gpg1: Alice is the user's own key, Eve's user ID is certified
    (trust packet of complete legitimacy), Carol's is not; Frank is in nobody's ring."""

    def setUp(self):
        super().setUp()
        keys = [dict(pgp_test.KEYS["alice"], name="alice"),
                dict(pgp_test.KEYS["carol"], name="carol", uid_trust=[0x00]),
                dict(pgp_test.KEYS["eve"], name="eve", secret=False, uid_trust=[0x03])]
        self.keyinfo = pgp_test.keygen_keys(self.pgppath, keys)
        # The signers' own rings: the same keys, each with its secret part, and Frank.
        self.signers = os.path.join(self.dir, "signers")
        os.mkdir(self.signers)
        pgp_test.keygen_keys(self.signers, [dict(k, secret=True) for k in keys] +
                             [dict(pgp_test.KEYS["frank"], name="frank", secret=True)])
        with open(os.path.join(self.signers, "CONFIG.TXT"), "w") as f:
            f.write('MyName = "Alice"\r\n')

    def judge(self, name):
        """gpg1's own status on the same block, on the checking ring."""
        r = self.gpg.run("--verify", self.path(name))
        return r.stderr.decode("latin-1")

    def sign(self, who, name, clear=True):
        args = ["-sat", "+clearsig=on"] if clear else ["-sa"]
        code, out = self.pgp(*args, "WENDAX.TMP", "-o", name, "-u", who, pgppath=self.signers)
        self.assertEqual(code, 0, out)
        return self.read(name + ".asc")

    def test_rows(self):
        signed = self.sign("Alice", "good")
        # Good, by the user's own key: a PGP 2.x MD5 signature by an RSA version-3 key.
        keyid = self.assertAgrees("good.asc", "GOODSIG", ["GOODSIG", "VALIDSIG"], valid=True,
                                  user=pgp_test.ALICE)
        validsig = [l for l in self.judge("good.asc").splitlines() if "VALIDSIG" in l][0].split()
        # "[GNUPG:] VALIDSIG fpr date time expiry version 0 pkalgo hashalgo ..."
        self.assertEqual((validsig[6], validsig[8], validsig[9]), ("3", "1", "1"))  # v3 RSA MD5
        # Bad: one character of the text changed.
        self.write("bad.asc", signed.replace(b"signed line", b"signed lime"))
        self.assertEqual(self.assertAgrees("bad.asc", "BAD", ["BADSIG"]), keyid)
        # Certified by a trusted signature, and not.
        self.sign("Eve", "eve")
        self.assertAgrees("eve.asc", "GOODSIG", ["GOODSIG"], valid=True, user=pgp_test.EVE)
        self.sign("Carol", "carol")
        self.assertAgrees("carol.asc", "GOODSIG", ["GOODSIG"], valid=False, user=pgp_test.CAROL)
        # Unknown key.
        self.sign("Frank", "frank")
        self.assertAgrees("frank.asc", "NOKEY", ["ERRSIG", "NO_PUBKEY"])
        # A signed armored message, not clear-signed.
        self.sign("Alice", "armored", clear=False)
        self.assertTrue(self.read("armored.asc").startswith(b"-----BEGIN PGP MESSAGE-----"))
        self.assertAgrees("armored.asc", "GOODSIG", ["GOODSIG"], valid=True, user=pgp_test.ALICE)
        # Two signed blocks: the first counts, as the check takes it (here the bad one).
        self.write("two.asc", self.read("bad.asc") + b"\r\n" + signed)
        self.assertAgrees("two.asc", "BAD", [])
        self.assertIn("BADSIG", self.judge("bad.asc"))
        # A quoted block is no signed block: nothing to show, and gpg1 finds no signature.
        self.write("quoted.asc", self.quoted(signed))
        self.assertEqual(self.status("quoted.asc")[0], "NONE")
        self.assertNotIn("SIG ", self.judge("quoted.asc"))

    def test_validity_follows_the_check_when_the_user_certifies_a_key(self):
        self.sign("Carol", "carol")
        self.assertAgrees("carol.asc", "GOODSIG", ["GOODSIG"], valid=False)
        code, out = self.pgp("-ks", "Carol", "+force")
        self.assertEqual(code, 0, out)
        self.assertAgrees("carol.asc", "GOODSIG", ["GOODSIG"], valid=True, user=pgp_test.CAROL)

    def test_a_forged_certification_does_not_make_the_signer_valid(self):
        self.sign("Carol", "carol")
        pgp_test.forge_certification(self.ring("pubring.pgp"), self.keyinfo["carol"]["keyid64"],
                                     self.keyinfo["alice"]["keyid64"])
        self.assertAgrees("carol.asc", "GOODSIG", ["GOODSIG"], valid=False, user=pgp_test.CAROL)

    def test_an_encrypted_message_is_no_signed_block_and_asks_nothing(self):
        code, out = self.pgp("-sea", "WENDAX.TMP", "-o", "enc", "-u", "Alice", "Alice")
        self.assertEqual(code, 0, out)
        self.assertEqual(self.status("enc.asc"), ("NONE", "-", "-", ""))
        # A block whose checksum does not match is refused by the check: not checked.
        damaged = self.read("enc.asc").replace(b"\n=", b"\n=A", 1)
        self.write("damaged.asc", damaged)
        self.assertEqual(self.status("damaged.asc")[0], "UNCHECKED")

    def test_a_user_id_with_control_characters_comes_escaped(self):
        evil = "Mallory \x1b[31mRED % <m@x>"
        pgp_test.keygen_keys(self.signers, [{"name": "m", "bits": 512, "userids": [evil],
                                             "secret": True}])
        pgp_test.keygen_keys(self.pgppath, [{"name": "m", "bits": 512, "userids": [evil]}])
        self.sign("Mallory", "m")
        self.assertEqual(self.status("m.asc")[3], "Mallory %1B[31mRED %25 <m@x>")

    def test_the_line_format_is_asked_without_a_file_or_keyrings(self):
        code, out = self.pgp("--signature-status", pgppath=os.path.join(self.dir, "none"))
        self.assertEqual((code, out), (0, "wendax-pgp signature-status 1\n"))


class Gnupg2StatusTest(gpg2_test.Gnupg2Case, StatusRows):
    """A GnuPG 2 home: Ann (Ed25519) and Bob (RSA 3072) are its own keys; Carol comes from
    another home."""

    def judge(self, name):
        """gpg's own status on the same block, its trust model pgp (after any trustdb
        check a foreground gpg makes)."""
        r = subprocess.run(["gpg", "--homedir", self.home, "--batch", "--no-tty", "--status-fd",
                            "1", "--trust-model", "pgp", "--verify", self.path(name)],
                           capture_output=True, env=gpg2_test.GPG_ENV)
        return r.stdout.decode("latin-1")

    def sign(self, name, *args, home=None):
        gpg2_test.gpg(home or self.home, "--passphrase", gpg2_test.ANN_PASS, *args,
                      "--clearsign", "-o", self.path(name), self.path("WENDAX.TMP"))

    def fresh_trustdb(self):
        # What the user's next gpg in the foreground does (Check signature among them).
        gpg2_test.gpg(self.home, "--check-trustdb", "--trust-model", "pgp")

    def test_rows(self):
        self.fresh_trustdb()
        # Ed25519, the home's own key.
        self.sign("ann.asc", "-u", self.ann)
        self.assertAgrees("ann.asc", "GOODSIG", ["GOODSIG", "TRUST_ULTIMATE"], valid=True,
                          user=gpg2_test.ANN)
        self.assertIn(" 22 ", [l for l in self.judge("ann.asc").splitlines()
                              if "VALIDSIG" in l][0])  # EdDSA
        # RSA, a version-4 signature over SHA-512.
        self.sign("bob.asc", "-u", self.bob, "--digest-algo", "SHA512")
        self.assertAgrees("bob.asc", "GOODSIG", ["GOODSIG"], valid=True, user=gpg2_test.BOB)
        validsig = [l for l in self.judge("bob.asc").splitlines() if "VALIDSIG" in l][0].split()
        self.assertEqual((validsig[6], validsig[8], validsig[9]), ("4", "1", "10"))
        # Bad: one character changed.
        with open(self.path("ann.asc"), "rb") as f:
            signed = f.read()
        self.write("bad.asc", signed.replace(b"signed line", b"signed lime"))
        self.assertAgrees("bad.asc", "BAD", ["BADSIG"])
        # Unknown key, then the same key added but certified by no one: not valid.
        other = os.path.join(self.fixture, "other")
        self.sign("carol.asc", "-u", self.carol, home=other)
        gpg2_test.kill_agent(other)
        self.assertAgrees("carol.asc", "NOKEY", ["ERRSIG", "NO_PUBKEY"])
        self.add_carol()
        self.fresh_trustdb()
        self.assertAgrees("carol.asc", "GOODSIG", ["GOODSIG", "TRUST_UNDEFINED"], valid=False,
                          user=gpg2_test.CAROL)
        # Two signed blocks: the first.
        self.write("two.asc", signed + b"\r\n" + self.read("bad.asc"))
        self.assertAgrees("two.asc", "GOODSIG", [], valid=True, user=gpg2_test.ANN)
        self.write("quoted.asc", self.quoted(signed))
        self.assertEqual(self.status("quoted.asc")[0], "NONE")
        self.assertIn("NODATA", self.judge("quoted.asc"))

    def add_carol(self):
        with open(self.path("carol.key"), "wb") as f:
            f.write(self.carol_key)
        gpg2_test.gpg(self.home, "--import", self.path("carol.key"))

    def test_expired_and_revoked_keys_and_a_revoked_signing_subkey(self):
        self.sign("bob.asc", "-u", self.bob)
        gpg2_test.gpg(self.home, "--quick-set-expire", self.bob, "seconds=1")
        time.sleep(2)
        self.assertAgrees("bob.asc", "EXPKEYSIG", ["EXPKEYSIG"], user=gpg2_test.BOB)
        # A signing subkey of Ann's, its signature, then the subkey revoked.
        gpg2_test.gpg(self.home, "--passphrase", gpg2_test.ANN_PASS, "--quick-add-key", self.ann,
                      "ed25519", "sign", "never")
        out = gpg2_test.gpg(self.home, "--with-colons", "--list-keys", self.ann).stdout.decode()
        sub = [l.split(":")[9] for l in out.splitlines() if l.startswith("fpr:")][-1]
        self.sign("sub.asc", "-u", sub + "!")
        self.assertAgrees("sub.asc", "GOODSIG", ["GOODSIG"], user=gpg2_test.ANN)
        n = len([l for l in out.splitlines() if l.startswith("sub:")])
        commands = "key %d\nrevkey\ny\n0\n\ny\nsave\n" % n
        subprocess.run(["gpg", "--homedir", self.home, "--batch", "--yes", "--pinentry-mode",
                        "loopback", "--passphrase", gpg2_test.ANN_PASS, "--command-fd", "0",
                        "--edit-key", self.ann], input=commands.encode(), capture_output=True,
                       env=gpg2_test.GPG_ENV, check=True)
        self.assertAgrees("sub.asc", "REVKEYSIG", ["REVKEYSIG"], user=gpg2_test.ANN)
        # Ann's whole key revoked.
        self.sign("ann.asc", "-u", self.ann)
        rev = os.path.join(self.home, "openpgp-revocs.d", self.ann + ".rev")
        with open(rev, "rb") as f:
            cert = f.read().replace(b":-----BEGIN", b"-----BEGIN")
        self.write("rev.asc", cert)
        gpg2_test.gpg(self.home, "--import", self.path("rev.asc"))
        self.assertAgrees("ann.asc", "REVKEYSIG", ["REVKEYSIG"], user=gpg2_test.ANN)

    def test_the_trustdb_is_not_rebuilt_and_a_stale_one_is_not_trusted(self):
        # The home's keys were made and never checked since: its trustdb is due for a check.
        self.sign("ann.asc", "-u", self.ann)
        out = gpg2_test.gpg(self.home, "--no-auto-check-trustdb", "--with-colons",
                            "--list-keys").stdout.decode()
        self.assertIn("o", out.split(":")[1], out)  # tru:o...
        trustdb = os.path.join(self.home, "trustdb.gpg")
        with open(trustdb, "rb") as f:
            before = f.read()
        self.assertEqual(self.status("ann.asc")[0], "UNCHECKED")
        with open(trustdb, "rb") as f:
            self.assertEqual(f.read(), before)
        # The check in the foreground brings it up to date; then the line says good.
        self.assertIn("Good signature from user", self.check("ann.asc"))
        self.assertEqual(self.status("ann.asc")[:3:2], ("GOODSIG", "u"))


if __name__ == "__main__":
    pgp_test.main()  # its options, then the tests of this file (unittest's __main__)
