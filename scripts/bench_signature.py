#!/usr/bin/env python3
"""The signature's line of the start screen, timed on the real wendax on an 80 x 25
pseudo-terminal: from the start of the process to the main menu with a clear-signed 10 KB
message, with SIGNATURESTATUS YES and NO (in random turns), and from the start to the
line on the screen, on a PGP 2.x ring of 1,000 genuine keys (gpg1) and on a GnuPG 2 home
of 1,000 keys made by gpg (its keybox). Every process is ended and waited for; every gpg
home's agent is ended.

Usage: bench_signature.py --build BUILD --demo RUN_DIR --pgp2-ring RING.pgp
       --kbx RING.kbx --scratch DIR [--runs N]
Prints one row per figure: WHAT<TAB>FIGURE<TAB>GOAL<TAB>VERDICT<TAB>BESIDE IT
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import time

import bench_pty

LINE_GOOD = "Good signature: "
GOAL_MS = 150


def body_10k():
    lines = ["Hello All,", ""]
    n = 0
    while sum(len(l) + 2 for l in lines) < 10 * 1024:
        n += 1
        lines.append(f"Line {n} of a long signed message about points, nodes and hubs.")
    return "\r\n".join(lines) + "\r\n"


def write_message(path, signed):
    header = ("\x01MSGID: 2:240/1 5f3a1d02\r\nTo: Demo User, 2:240/5\r\n \r\n")
    with open(path, "wb") as f:
        f.write(header.encode() + signed + b"--- GoldED\r\n * Origin: Bench (2:240/1)\r\n")


def set_config(pgpdir, pubring):
    with open(os.path.join(pgpdir, "config.txt"), "w") as f:
        f.write('MyName = "Demo User"\r\n' + (f"PubRing = {pubring}\r\n" if pubring else ""))


def pgp2_setup(a):
    """The demo's PGP directory with its ring grown to 1,000 more genuine keys; a 10 KB
    message clear-signed there by the demo's own key."""
    pgpdir = os.path.join(a.scratch, "pgp2")
    shutil.copytree(os.path.join(a.demo, "pgp"), pgpdir, symlinks=True)
    with open(os.path.join(pgpdir, "pubring.pgp"), "ab") as out, open(a.pgp2_ring, "rb") as ring:
        out.write(ring.read())
    body = os.path.join(a.scratch, "body.txt")
    with open(body, "w", newline="") as f:
        f.write(body_10k())
    env = dict(os.environ, PGPPATH=pgpdir, LC_ALL="C")
    subprocess.run([os.path.join(pgpdir, "pgp"), "-sat", "+clearsig=on", "+batchmode", body, "-o",
                    os.path.join(a.scratch, "signed2"), "-u", "Demo User"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    with open(os.path.join(a.scratch, "signed2.asc"), "rb") as f:
        write_message(os.path.join(a.demo, "BENCH2.MSG"), f.read())
    return pgpdir


def gpg2_setup(a):
    """A GnuPG 2 home of the 1,000-key keybox and a key of its own, its trust database up
    to date; a PGP directory whose PubRing names the keybox; the message signed there."""
    home = os.path.join(a.scratch, "gnupg")
    os.makedirs(home, mode=0o700)
    shutil.copyfile(a.kbx, os.path.join(home, "pubring.kbx"))
    gpg = ["gpg", "--homedir", home, "--batch", "--yes", "--no-tty", "--pinentry-mode",
           "loopback", "--passphrase", ""]
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    subprocess.run(gpg + ["--quick-gen-key", "Bench Signer <bench@fidonet.example>",
                          "ed25519", "sign", "never"], **quiet)
    body = os.path.join(a.scratch, "body.txt")
    signed = os.path.join(a.scratch, "signed-kbx.asc")
    subprocess.run(gpg + ["-u", "Bench Signer", "--clearsign", "-o", signed, body], **quiet)
    subprocess.run(gpg + ["--check-trustdb"], **quiet)
    with open(signed, "rb") as f:
        write_message(os.path.join(a.demo, "BENCHKBX.MSG"), f.read())
    pgpdir = os.path.join(a.scratch, "pgp-kbx")
    os.makedirs(pgpdir)
    os.symlink(os.path.join(a.pgpdir2, "pgp"), os.path.join(pgpdir, "pgp"))
    set_config(pgpdir, os.path.join(home, "pubring.kbx"))
    return home, pgpdir


def set_status(demo, on):
    path = os.path.join(demo, "WENDAX.CFG")
    lines = [l for l in open(path, encoding="latin-1").read().splitlines()
             if not l.upper().startswith("SIGNATURESTATUS")]
    lines.append("SIGNATURESTATUS=" + ("YES" if on else "NO"))
    with open(path, "w", encoding="latin-1") as f:
        f.write("\r\n".join(lines) + "\r\n")


def one_run(a, message, pgpdir, until):
    """ms from the start of the process to `until` on the screen (and the menu too)."""
    w = bench_pty.Wendax(a.build, a.demo, [message, "FORCEMENU"], {"PGPPATH": pgpdir})
    try:
        w.wait_for(until, timeout=30)
        return (time.monotonic() - w.started) * 1000
    finally:
        w.close()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--demo", required=True)
    p.add_argument("--pgp2-ring", required=True)
    p.add_argument("--kbx", required=True)
    p.add_argument("--scratch", required=True)
    p.add_argument("--runs", type=int, default=9)
    a = p.parse_args()
    a.pgpdir2 = pgp2_setup(a)
    home, pgpdir_kbx = gpg2_setup(a)
    try:
        # Start to the menu, the line on and off, in random turns, on the PGP 2.x ring.
        turns = [True, False] * a.runs
        random.Random(37).shuffle(turns)
        menu = {True: [], False: []}
        for on in turns:
            set_status(a.demo, on)
            menu[on].append(one_run(a, "BENCH2.MSG", a.pgpdir2, "Wendax Menu"))
        on, off = statistics.median(menu[True]), statistics.median(menu[False])
        bench_pty.line("start-up to the main menu, a signed 10 KB message, with the signature line",
                       f"{on:.0f} ms (median of {a.runs})", "no slower than without: within 5 ms",
                       on <= off + 5, f"without the line {off:.0f} ms (median of {a.runs})")
        set_status(a.demo, True)
        for what, message, pgpdir in (
                ("a PGP 2.x ring of 1,000 genuine keys (gpg1)", "BENCH2.MSG", a.pgpdir2),
                ("a GnuPG 2 home of 1,000 keys (gpg)", "BENCHKBX.MSG", pgpdir_kbx)):
            times = [one_run(a, message, pgpdir, LINE_GOOD) for _ in range(a.runs)]
            med, lo, hi = bench_pty.spread(times)
            bench_pty.line(f"[{what}] start-up to the signature line on the screen",
                           f"{med:.0f} ms (median of {a.runs}, {lo:.0f}-{hi:.0f})",
                           f"under {GOAL_MS} ms", med < GOAL_MS,
                           "the check runs in the background: the menu comes first")
    finally:
        subprocess.run(["gpgconf", "--homedir", home, "--kill", "all"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
