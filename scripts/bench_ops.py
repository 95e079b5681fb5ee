#!/usr/bin/env python3
"""The message operations as a user meets them, against gpg alone: the real wendax on an
80 x 25 pseudo-terminal running the real wendax-pgp, from the key that starts the
operation (for Encrypt and Sign & Encrypt: the Enter that takes the recipient list) to
"Press any key" on the screen, against the gpg command wendax-pgp runs for it, typed
alone: the same options (armor, --batch, the output to a file), the agent warm, followed
by sync -d on the output, as Wendax makes the rewritten message durable. Both sides are
whole processes, in random turns.

The peer's command is what wendax-pgp itself ran: each operation is first run once
through a stand-in gpg (and gpg1) on PATH that writes down its arguments and runs the real
one; the command that wrote the output is then run alone, its status and command channels
and its pass phrase channel left out, on a copy of the message, its output a new file.

Engines: GnuPG 2 (Demo Modern's Ed25519 key in a GnuPG 2 home, the agent holding its pass
phrase) and gpg1 (the PGP 2.x demo keyring, Demo User's unprotected RSA key). Homes of N
keys: the demo's own keys and the N distinct keys of scripts/make_bench_homes.py, imported
into a fresh home (the keybox's blobs, the keyring's packets, as gpg's import wrote them).

Usage: bench_ops.py --build BUILD --demo RUN_DIR --homes DIR [--sizes 10k,1M,10M]
       [--keys 1000,100000] [--engines gpg2,gpg1] [--ops s,c,e,n,h,d] [--runs N]
       [--runs-large N]
Prints one row per figure: WHAT<TAB>FIGURE<TAB>GOAL<TAB>VERDICT<TAB>BESIDE IT
"""

import argparse
import os
import random
import shutil
import stat
import struct
import subprocess
import sys
import time

from bench_pty import Wendax, line, spread, write_big_message

OPS = {"s": "Sign", "c": "ClearSign", "e": "Encrypt", "n": "Sign & Encrypt",
       "h": "Check signature", "d": "Decrypt"}
SIZES = {"10k": 0.01, "1M": 1, "10M": 10}
SIZE_NAMES = {"10k": "10 KB", "1M": "1 MB", "10M": "10 MB"}
MODERN_PASS = "modern demo"
PEER_OPTS = ("--status-fd", "--command-fd", "--passphrase-fd")
SHIM = """#!/bin/sh
# The benchmark's stand-in: writes down its arguments, then runs the real program.
{ printf '%s\\0' "$(basename "$0")" "$@"; printf '\\n'; } >> '{log}'
exec {real} "$@"
"""


def keybox_blobs(path):
    data = open(path, "rb").read()
    pos, head, blobs = 0, None, []
    while pos < len(data):
        n = struct.unpack(">I", data[pos:pos + 4])[0]
        if data[pos + 4] == 1 and head is None:
            head = data[pos:pos + n]
        elif data[pos + 4] == 2:
            blobs.append(data[pos:pos + n])
        pos += n
    return head, blobs


class Engine:
    """One PGP directory and its keys: where wendax looks, what the recipient is."""

    def __init__(self, a, kind, keys, scratch):
        self.kind, self.keys, self.a = kind, keys, a
        self.dir = os.path.join(scratch, f"{kind}-{keys}")
        shutil.copytree(a.demo, self.dir, symlinks=True)
        # wendax-pgp, named by the demo's link
        pgp = os.path.join(self.dir, "pgp", "pgp")
        os.remove(pgp)
        os.symlink(os.path.abspath(os.path.join(a.build, "tools", "pgp", "wendax-pgp")), pgp)
        self.home = None
        if kind == "gpg2":
            self.pgppath = os.path.join(self.dir, "modern")
            modern_pgp = os.path.join(self.pgppath, "pgp")
            os.remove(modern_pgp)
            os.symlink(pgp, modern_pgp)
            self.home = os.path.join(self.dir, "gnupg")
            box = os.path.join(self.home, "pubring.kbx")
            head, own = keybox_blobs(box)
            _, more = keybox_blobs(os.path.join(a.homes, f"gpg2-{keys}.kbx"))
            with open(box, "wb") as f:
                f.write(head + b"".join(own + more))
            with open(os.path.join(self.pgppath, "config.txt"), "w") as f:
                f.write(f'MyName = "Demo Modern"\nPubRing = {box}\n')
            with open(os.path.join(self.home, "gpg-agent.conf"), "w") as f:
                f.write("default-cache-ttl 86400\nmax-cache-ttl 86400\nallow-loopback-pinentry\n")
            # The netmails go to Sysop Jane: her key is tagged as the addressee's when the
            # list opens (a netmail to Demo User would tag his PGP 2.x key beside one's own
            # newer key, a mix that wendax-pgp refuses).
            self.recipient, self.search, self.to = "Sysop Jane", None, b"Sysop Jane"
            self.warm()
            self.certify("Sysop Jane")
        else:
            self.pgppath = os.path.join(self.dir, "pgp")
            ring = os.path.join(self.pgppath, "pubring.pgp")
            with open(ring, "ab") as f, open(os.path.join(a.homes, f"gpg1-{keys}.gpg"), "rb") as g:
                shutil.copyfileobj(g, f, 1 << 20)
            self.recipient, self.search, self.to = "Sysop Joe", "Sysop", None
        self.log = os.path.join(self.dir, "gpg-calls.log")
        self.shims = os.path.join(self.dir, "shims")
        os.makedirs(self.shims)
        for prog in ("gpg", "gpg1"):
            path = os.path.join(self.shims, prog)
            with open(path, "w") as f:
                f.write(SHIM.replace("{log}", self.log).replace("{real}", shutil.which(prog)))
            os.chmod(path, 0o755)
        self.peer_home = os.path.join(self.dir, "peer-home")
        os.makedirs(self.peer_home, mode=0o700)

    def warm(self):
        """The agent started and holding Demo Modern's pass phrase, as after a first use."""
        probe = os.path.join(self.dir, "warm.txt")
        with open(probe, "w") as f:
            f.write("warm\n")
        subprocess.run(["gpg", "--homedir", self.home, "--batch", "--yes", "--pinentry-mode",
                        "loopback", "--passphrase", MODERN_PASS, "-u", "Demo Modern",
                        "--clearsign", "-o", probe + ".asc", probe],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def certify(self, name):
        """Demo Modern's local signature on the recipient's key, so that the key is valid
        and Encrypt asks nothing, as in a home where the user has checked the key."""
        out = subprocess.run(["gpg", "--homedir", self.home, "--batch", "--with-colons",
                              "--list-keys", "--", name],
                             check=True, capture_output=True, text=True).stdout
        fpr = next(l.split(":")[9] for l in out.splitlines() if l.startswith("fpr:"))
        subprocess.run(["gpg", "--homedir", self.home, "--batch", "--yes", "--pinentry-mode",
                        "loopback", "--passphrase", MODERN_PASS, "-u", "Demo Modern",
                        "--quick-lsign-key", fpr],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def end(self):
        if self.home:
            subprocess.run(["gpgconf", "--homedir", self.home, "--kill", "all"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Failed(Exception):
    pass


def run_item(eng, msg, key, path_extra=None, list_ms=None):
    """wendax on msg: key to "Press any key" (for e and n: the Enter in the recipient
    list); returns ms and the screen's text of the run."""
    env = {"PGPPATH": eng.pgppath, "WENDAX_HOME": eng.dir}
    if path_extra:
        env["PATH"] = path_extra + os.pathsep + os.environ["PATH"]
    w = Wendax(eng.a.build, eng.dir, [os.path.basename(msg), "FORCEMENU"], env)
    try:
        w.wait_for("Wendax Menu")
        w.read(quiet_ms=50)
        if key in "en":
            t0 = time.monotonic()
            w.send(key.encode())
            w.wait_all(["Choose recipient(s) [", "F1\u00b7Help"], timeout=600)
            if list_ms is not None:
                list_ms.append((time.monotonic() - t0) * 1000)
            w.read(quiet_ms=100)
            if eng.search:
                w.send(eng.search.encode())
                w.read(quiet_ms=200, timeout=60)
                w.send(b" ")
                w.read(quiet_ms=100)
            key = "\r"
        t0 = time.monotonic()
        w.send(key.encode())
        got = wait_result(w)
        ms = (time.monotonic() - t0) * 1000
        w.send(b" ")
        w.wait_for("Wendax Menu", timeout=60)
        return ms, got
    finally:
        w.close()


def wait_result(w, timeout=900):
    got, deadline = b"", time.monotonic() + timeout
    import select
    while b"Press any key" not in got:
        r, _, _ = select.select([w.master], [], [], max(0.0, deadline - time.monotonic()))
        if not r:
            raise Failed("no result on the screen")
        chunk = w.read_chunk()
        if not chunk:
            raise Failed("wendax ended")
        got += chunk
        if b"pass phrase" in got[-4096:]:
            raise Failed("PGP asked for the pass phrase: the agent was not warm")
    return got


def captured_calls(log):
    if not os.path.exists(log):
        return []
    calls = []
    for rec in open(log, "rb").read().split(b"\x00\n"):
        if rec:
            calls.append([x.decode("latin-1") for x in rec.split(b"\x00")])
    return calls


def peer_command(eng, calls, src, out):
    """The call that wrote the output, with its channels left out and its files replaced:
    src as its input (the message as it stands), out as its output."""
    main = None
    for c in calls:
        if "-o" in c and any(op in c for op in ("--clearsign", "--detach-sign", "--sign",
                                                "--encrypt", "--decrypt", "--verify")):
            main = c
    if main is None:
        raise Failed("wendax-pgp ran no gpg command with an output: " + repr(calls))
    args, i = [main[0]], 1
    while i < len(main):
        x = main[i]
        if x in PEER_OPTS:
            i += 2
            continue
        if x == "--homedir" and main[0] == "gpg1":  # wendax-pgp's scratch home, gone now
            args += [x, eng.peer_home]
            i += 2
            continue
        if x == "--trustdb-name":
            args += [x, os.path.join(eng.peer_home, "trustdb.gpg")]
            i += 2
            continue
        if x in ("--keyring", "--secret-keyring") and main[i + 1].startswith("/proc/self/fd/"):
            # the ring in place, handed to gpg1 as the descriptor wendax-pgp checked it on
            ring = "pubring.pgp" if x == "--keyring" else "secring.pgp"
            args += [x, os.path.join(eng.pgppath, ring)]
            i += 2
            continue
        if x in ("--keyring", "--secret-keyring") and "/wendax-pgp." in main[i + 1]:
            # wendax-pgp's byte-for-byte copy of the ring: the ring itself
            args += [x, os.path.join(eng.pgppath, os.path.basename(main[i + 1]))]
            i += 2
            continue
        if x == "-o":
            args += [x, out]
            i += 2
            continue
        args.append(x)
        i += 1
    args[-1] = src  # the input comes last on every command wendax-pgp runs
    return args, main


def peer_ms(cmd, out):
    if os.path.exists(out):
        os.remove(out)
    t0 = time.monotonic()
    r = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       stdin=subprocess.DEVNULL)
    if r.returncode not in (0, 1) or not os.path.exists(out):
        raise Failed(f"the peer failed ({r.returncode}): {' '.join(cmd)}")
    subprocess.run(["sync", "-d", out], check=True)
    return (time.monotonic() - t0) * 1000


def prepare(eng, size, scratch):
    """The plain, clear-signed and encrypted messages of one size, made by wendax."""
    plain = os.path.join(eng.dir, f"plain-{size}.msg")
    write_big_message(plain, SIZES[size])
    if eng.to:
        with open(plain, "rb") as f:
            text = f.read()
        with open(plain, "wb") as f:
            f.write(text.replace(b"To: Demo User, 2:240/5", b"To: " + eng.to, 1))
    msg = os.path.join(eng.dir, "BENCH.MSG")
    made = {}
    for key, name in (("c", "signed"), ("e", "encrypted")):
        shutil.copyfile(plain, msg)
        run_item(eng, msg, key)
        made[name] = os.path.join(eng.dir, f"{name}-{size}.msg")
        shutil.copyfile(msg, made[name])
    return plain, made["signed"], made["encrypted"]


def bench_one(eng, op, size, src, runs):
    msg = os.path.join(eng.dir, "BENCH.MSG")
    # One run through the stand-ins: the command wendax-pgp gives gpg.
    if os.path.exists(eng.log):
        os.remove(eng.log)
    shutil.copyfile(src, msg)
    run_item(eng, msg, op, path_extra=eng.shims)
    calls = captured_calls(eng.log)
    peer_src = os.path.join(eng.dir, "peer-in.msg")
    shutil.copyfile(src, peer_src)
    out = os.path.join(eng.dir, "peer-out.asc")
    cmd, _ = peer_command(eng, calls, peer_src, out)
    turns = ["wendax"] * runs + ["peer"] * runs
    random.shuffle(turns)
    wx, peer, lists = [], [], []
    for who in turns:
        if who == "peer":
            subprocess.run(["sync"], check=True)
            peer.append(peer_ms(cmd, out))
            continue
        shutil.copyfile(src, msg)
        subprocess.run(["sync"], check=True)
        before = open(msg, "rb").read() if op in "h" else None
        ms, got = run_item(eng, msg, op, list_ms=lists)
        if op in "scend" and os.path.getmtime(msg) <= os.path.getmtime(src):
            raise Failed(f"{OPS[op]} did not rewrite the message")
        if before is not None and b"Good signature" not in got:
            raise Failed("Check did not find a good signature")
        wx.append(ms)
    return wx, peer, lists, calls, cmd


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--demo", required=True, help="a demo made with --modern")
    ap.add_argument("--homes", required=True, help="the rings of scripts/make_bench_homes.py")
    ap.add_argument("--scratch", required=True)
    ap.add_argument("--sizes", default="10k,1M,10M")
    ap.add_argument("--keys", default="1000,100000")
    ap.add_argument("--engines", default="gpg2,gpg1")
    ap.add_argument("--ops", default="scenhd")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--runs-large", type=int, default=1, help="runs in homes of 100,000 keys and more")
    ap.add_argument("--calls", help="a file for the gpg commands wendax-pgp ran")
    a = ap.parse_args()
    calls_out = open(a.calls, "w") if a.calls else None
    for keys in [int(k) for k in a.keys.split(",")]:
        for kind in a.engines.split(","):
            t0 = time.monotonic()
            eng = Engine(a, kind, keys, a.scratch)
            made_s = time.monotonic() - t0
            try:
                runs = a.runs if keys < 100000 else a.runs_large
                for size in a.sizes.split(","):
                    plain, signed, encrypted = prepare(eng, size, a.scratch)
                    for op in a.ops:
                        src = signed if op == "h" else encrypted if op == "d" else plain
                        what = (f"[{'GnuPG 2' if kind == 'gpg2' else 'gpg1'} home of {keys:,} keys] "
                                f"{OPS[op]}, {SIZE_NAMES[size]} netmail, key to the result on screen")
                        try:
                            wx, peer, lists, calls, cmd = bench_one(eng, op, size, src, runs)
                        except Failed as e:
                            line(what, "not run", "at most 2 ms + 5 % over gpg alone", False, str(e))
                            continue
                        w, wmin, wmax = spread(wx)
                        p, pmin, pmax = spread(peer)
                        goal = p + 2 + 0.05 * p
                        peer_name = cmd[0]
                        note = (f"{peer_name} alone {p:.1f} ms ({pmin:.1f}-{pmax:.1f}) with wendax-pgp's "
                                f"options + sync -d; wendax {w:.1f} ms ({wmin:.1f}-{wmax:.1f}), "
                                f"{w - p:+.1f} ms over it; wendax-pgp ran {len(calls)} "
                                f"{'gpg' if len(calls) == 1 else 'gpgs'}")
                        if lists:
                            note += f"; the recipient list shown after {statistics_median(lists):.0f} ms"
                        line(what, f"{w:.1f} ms (median of {len(wx)})", f"at most {goal:.1f} ms",
                             w <= goal, note)
                        if calls_out:
                            calls_out.write(f"{what}\n")
                            for c in calls:
                                calls_out.write("  " + " ".join(c) + "\n")
                            calls_out.write("  peer: " + " ".join(cmd) + "\n")
                            calls_out.flush()
                    for f in (plain, signed, encrypted):
                        os.remove(f)
            finally:
                eng.end()
                shutil.rmtree(eng.dir, ignore_errors=True)
            print(f"bench_ops: the {kind} home of {keys:,} keys made in {made_s:.1f} s",
                  file=sys.stderr)


def statistics_median(v):
    import statistics
    return statistics.median(v)


if __name__ == "__main__":
    main()
