#!/usr/bin/env python3
"""The keyring viewer as a user meets it, against what a user types: the whole wendax on
an 80 x 25 pseudo-terminal, from the key that opens the viewer to its first screen (the
frame and the ring's first key) and to the count of keys (the whole ring read), against
`gpg -k | less` (a shell pipeline on a pty of the same size) to less's first screen and
`gpg --list-keys` whole (its output to /dev/null); on the rings of distinct keys of
scripts/make_bench_homes.py, on the Debian keyring as a ring, and on the Debian keys
imported into a fresh GnuPG 2 home (a keybox). Then, on the largest rings and the Debian
ones, the keys that need the whole ring: the four sorts, End and a search that matches
no key, key to the last byte of the screen. Runs of one ring in random turns.

A setup of both kinds (--both-kinds LABEL RING KEYBOX: the PGP 2.x ring in the PGP
directory beside a GnuPG 2 home's keybox, which the viewer lists in one, the ring's keys
first) is timed the same way, against gpg with the keybox's home and the ring as a
keyring of its own.

Usage: bench_rings.py --build BUILD --demo RUN_DIR --rings SPEC... --scratch DIR [--runs N]
                      [--both-kinds LABEL RING KEYBOX]...
  SPEC is LABEL=PATH; a PATH ending in .kbx is a keybox (a GnuPG 2 home is made for it)
Prints one row per figure: WHAT<TAB>FIGURE<TAB>GOAL<TAB>VERDICT<TAB>BESIDE IT
"""

import argparse
import fcntl
import os
import random
import re
import select
import shutil
import statistics
import struct
import subprocess
import termios
import time

from bench_pty import ESC, QUIT_CLICK, Wendax, line, process_ms, response_ms, set_pubring, spread

VIEWER_SHOWN = "F1\u00b7Help"
COUNT = re.compile(rb"\[([0-9,]+) Keys\]")
ALT_S, END = b"\x1bs", b"\x1bOF"
SORTED_BY = ["Size", "KeyId", "Date", "User ID"]  # what Alt-S sorts by, from the start


def gpg_env():
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LESS", "GNUPG"))}
    env.update(TERM="xterm-256color", LC_ALL="C.UTF-8")
    return env


class Ring:
    def __init__(self, label, path, scratch, index, classic=None):
        self.label, self.path = label, os.path.abspath(path)
        self.classic = os.path.abspath(classic) if classic else None
        self.keybox = path.endswith(".kbx")
        self.home = os.path.join(scratch, f"home-{index}")
        os.makedirs(self.home, mode=0o700)
        if self.classic:
            shutil.copyfile(self.path, os.path.join(self.home, "pubring.kbx"))
            self.gpg = ["gpg", "--homedir", self.home, "--keyring", self.classic]
        elif self.keybox:
            shutil.copyfile(self.path, os.path.join(self.home, "pubring.kbx"))
            self.gpg = ["gpg", "--homedir", self.home]
        else:
            self.gpg = ["gpg", "--homedir", self.home, "--no-default-keyring", "--keyring", self.path]
            self.gpg1 = ["gpg1", "--homedir", self.home, "--no-options", "--no-default-keyring",
                         "--keyring", self.path]
        # The trust database made before anything is timed, as in a home in use.
        subprocess.run(self.gpg + ["--batch", "--check-trustdb"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        listing = subprocess.run(self.gpg + ["--batch", "--with-colons", "-k"], capture_output=True,
                                 env=gpg_env()).stdout.decode("utf-8", "replace").splitlines()
        self.count = sum(1 for l in listing if l.startswith("pub:"))
        if self.classic:  # the viewer shows the ring's keys first
            listing = subprocess.run(["gpg", "--homedir", self.home, "--no-default-keyring", "--keyring",
                                      self.classic, "--batch", "--with-colons", "-k"], capture_output=True,
                                     env=gpg_env()).stdout.decode("utf-8", "replace").splitlines()
        first = next(l for l in listing if l.startswith("pub:"))
        self.first_keyid = first.split(":")[4][-8:].upper()
        # What less shows on its first screen: the last fingerprint (a line of its own,
        # unique, ASCII) among the lines of gpg -k that fill its 24 rows, long lines wrapped.
        human = subprocess.run(self.gpg + ["--batch", "-k"], capture_output=True, env=gpg_env(),
                               ).stdout.decode("utf-8", "replace").splitlines()
        rows, fprs = 0, []
        for l in human:
            rows += max(1, -(-len(l) // 80))
            if rows > 24:
                break
            if re.fullmatch(r" +[0-9A-F]{40}", l):
                fprs.append(l.strip())
        self.less_marker = fprs[-1].encode()
        self.size = os.path.getsize(self.path) + (os.path.getsize(self.classic) if self.classic else 0)

    def end(self):
        subprocess.run(["gpgconf", "--homedir", self.home, "--kill", "all"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class PgpDirRing:
    """Of a setup of both kinds, the PGP 2.x ring put in the demo's PGP directory (linked, or
    copied) in place of its own while the viewer runs, which is then put back."""

    def __init__(self, demo, ring):
        self.ring, self.own = ring.classic, os.path.join(demo, "pgp", "pubring.pgp")
        self.kept = self.own + ".kept"

    def __enter__(self):
        if self.ring:
            os.replace(self.own, self.kept)
            try:
                os.link(self.ring, self.own)
            except OSError:
                shutil.copyfile(self.ring, self.own)
        return self

    def __exit__(self, *exc):
        if self.ring:
            os.replace(self.kept, self.own)


def wendax_open(a, ring, keys_too):
    """Key v to the first screen and to the count; with keys_too the sorts, End and a
    search after that."""
    with PgpDirRing(a.demo, ring):
        return wendax_open_here(a, ring, keys_too)


def wendax_open_here(a, ring, keys_too):
    set_pubring(a.demo, ring.path)
    w = Wendax(a.build, a.demo, ["NETMAIL.MSG", "FORCEMENU"])
    try:
        w.wait_for("Wendax Menu")
        w.read(quiet_ms=30)
        t0 = time.monotonic()
        w.send(b"v")
        got, first, whole = b"", None, None
        deadline = t0 + 600
        while whole is None:
            r, _, _ = select.select([w.master], [], [], max(0.0, deadline - time.monotonic()))
            if not r:
                raise RuntimeError(f"the viewer did not show {ring.label}")
            got += w.read_chunk()
            now = time.monotonic()
            if first is None and VIEWER_SHOWN.encode() in got and ring.first_keyid.encode() in got:
                first = (now - t0) * 1000
            if first is not None and COUNT.search(got):
                whole = (now - t0) * 1000
        keys = {}
        if keys_too:
            w.read(quiet_ms=100)
            for what in SORTED_BY:
                keys[f"sort by {what}"] = response_ms(w, ALT_S)
            keys["End"] = response_ms(w, END)
            w.send(b"\x1bOH")  # Home
            w.read(quiet_ms=100)
            keys["a search that matches no key (Q, then X)"] = max(response_ms(w, b"q"), response_ms(w, b"x"))
        w.send(ESC)
        w.wait_for("Wendax Menu", timeout=60)
        w.send(QUIT_CLICK)
        if w.wait_exit() != 0:
            raise RuntimeError("wendax did not end with exit code 0")
        return first, whole, keys
    finally:
        w.close()


def less_first_screen_ms(ring):
    """`gpg -k | less` in a shell on an 80 x 25 pty: its start to less's first screen."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    cmd = " ".join(f"'{x}'" for x in ring.gpg) + " -k | less"
    t0 = time.monotonic()
    proc = subprocess.Popen(["sh", "-c", cmd], env=gpg_env(), stdin=slave, stdout=slave, stderr=slave,
                            start_new_session=True, close_fds=True,
                            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    got = b""
    try:
        while ring.less_marker not in got:
            r, _, _ = select.select([master], [], [], 60)
            if not r:
                raise RuntimeError("less did not show its first screen")
            got = got[-4096:] + os.read(master, 65536)
        ms = (time.monotonic() - t0) * 1000
        os.write(master, b"q")
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, 9)
            proc.wait()
        return ms
    finally:
        os.close(master)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--demo", required=True)
    ap.add_argument("--rings", nargs="+", required=True)
    ap.add_argument("--keys-on", default="", help="labels (separated by |) of the rings whose sorts, End and search are timed")
    ap.add_argument("--scratch", required=True)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--both-kinds", nargs=3, action="append", default=[], metavar=("LABEL", "RING", "KEYBOX"),
                    help="a PGP 2.x ring beside a keybox, listed in one")
    a = ap.parse_args()
    keys_on = set(a.keys_on.split("|")) if a.keys_on else set()
    setups = [spec.split("=", 1) + [None] for spec in a.rings]
    setups += [[label, keybox, classic] for label, classic, keybox in a.both_kinds]
    for index, (label, path, classic) in enumerate(setups):
        ring = Ring(label, path, a.scratch, index, classic)
        try:
            for p in filter(None, [ring.path, ring.classic]):  # from the page cache for every program alike
                with open(p, "rb") as f:
                    while f.read(1 << 20):
                        pass
            big = ring.count >= 50000
            peer_runs = 2 if big else a.runs
            tasks = ["wendax"] * a.runs + ["less"] * a.runs + ["gpg"] * peer_runs
            if not ring.keybox and not ring.classic:
                tasks += ["gpg1"] * peer_runs
            if label in keys_on:
                tasks += ["keys"] * a.runs
            random.shuffle(tasks)
            res = {}
            for t in tasks:
                if t in ("wendax", "keys"):
                    first, whole, keys = wendax_open(a, ring, t == "keys")
                    if t == "wendax":
                        res.setdefault("first", []).append(first)
                        res.setdefault("whole", []).append(whole)
                    for k, v in keys.items():
                        res.setdefault(k, []).append(v)
                elif t == "less":
                    try:
                        res.setdefault("less", []).append(less_first_screen_ms(ring))
                    except RuntimeError:  # a marker not found: this peer's figure is left out
                        res.setdefault("less", [])
                elif t == "gpg":
                    res.setdefault("gpg", []).append(process_ms(ring.gpg + ["--batch", "--list-keys"]))
                else:
                    res.setdefault("gpg1", []).append(process_ms(ring.gpg1 + ["--batch", "--list-keys"]))
        finally:
            ring.end()
        what = f"[{label}, {ring.count:,} keys, {ring.size / 1e6:.1f} MB]"
        f, fmin, fmax = spread(res["first"])
        if res["less"]:
            l, lmin, lmax = spread(res["less"])
            peer = f"gpg -k / less to its first screen {l:.1f} ms ({lmin:.1f}-{lmax:.1f}), shell pipeline on a pty"
        else:
            peer = "gpg -k / less: its first screen was not recognised"
        line(f"{what} the viewer opened on a pty: key to its first screen",
             f"{f:.1f} ms (median of {len(res['first'])}, {fmin:.1f}-{fmax:.1f})", "at most 10 ms", f <= 10, peer)
        w, wmin, wmax = spread(res["whole"])
        g = statistics.median(res["gpg"])
        beside = f"gpg --list-keys whole {g:.0f} ms ({g / w:.1f} x the viewer's time)"
        if "gpg1" in res:
            g1 = statistics.median(res["gpg1"])
            beside += f", gpg1 --list-keys {g1:.0f} ms ({g1 / w:.1f} x)"
        line(f"{what} the viewer opened on a pty: key to the count of keys (the whole ring read)",
             f"{w:.1f} ms (median of {len(res['whole'])}, {wmin:.1f}-{wmax:.1f})", "-", True,
             beside + f" (whole processes, output to /dev/null, medians of {len(res['gpg'])})")
        for k in [f"sort by {s}" for s in SORTED_BY] + ["End", "a search that matches no key (Q, then X)"]:
            if k not in res:
                continue
            m, mmin, mmax = spread(res[k])
            line(f"{what} the viewer: {k}, key to the screen", f"{m:.1f} ms (median of {len(res[k])},"
                 f" {mmin:.1f}-{mmax:.1f})", "under 20 ms", m < 20,
                 "whole process on a pty, key to the last byte written; gpg has no such key")


if __name__ == "__main__":
    main()
