#!/usr/bin/env python3
"""The real wendax on an 80 x 25 pseudo-terminal, for the benchmarks: the bytes it writes
for a key, the CPU time and wake-ups while it waits for one, and the wall time of whole
runs beside gpg1 and pgpdump. Every process it starts is ended and waited for.

Usage: bench_pty.py bytes|idle|rings|startup --build BUILD --demo RUN_DIR
                    [--ring PUBRING] [--rings DIR]
Prints one row per figure: WHAT<TAB>FIGURE<TAB>GOAL<TAB>VERDICT<TAB>BESIDE IT
"""

import argparse
import fcntl
import os
import random
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import termios
import time

DOWN, UP, ESC, F1 = b"\x1b[B", b"\x1b[A", b"\x1b", b"\x1bOP"
VIEWER_SHOWN = "F1\u00b7Help"  # the viewer's bottom edge
QUIT_CLICK = b"\x1b[<0;45;23M\x1b[<0;45;23m"  # the Quit row of the main menu


class Wendax:
    """One wendax process on a fresh pseudo-terminal of 80 x 25."""

    def __init__(self, build, demo, args, env_extra=None):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "STY")}
        env.update(TERM="xterm-256color", LC_ALL="C.UTF-8", WENDAX_HOME=demo,
                   PGPPATH=os.path.join(demo, "pgp"))
        if os.environ.get("WX_BENCH_TERMINAL") == "tmux":  # as a program inside tmux sees it
            env.update(TERM="tmux-256color", TMUX="/tmp/tmux-bench/default,1,0")
        env.update(env_extra or {})
        self.started = time.monotonic()
        self.proc = subprocess.Popen(
            [os.path.abspath(os.path.join(build, "wendax"))] + args, cwd=demo, env=env,
            stdin=slave, stdout=slave, stderr=slave, start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0), close_fds=True)
        os.close(slave)
        self.master = master

    def read(self, until=None, quiet_ms=150, timeout=20.0):
        """Output until `until` has shown (if given) and then nothing for quiet_ms."""
        got = b""
        deadline = time.monotonic() + timeout
        found = until is None
        while time.monotonic() < deadline:
            r, _, _ = select.select([self.master], [], [], quiet_ms / 1000)
            if not r:
                if found:
                    return got
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
            if not found and until.encode() in got:
                found = True
        if not found:
            raise RuntimeError(f"wendax did not show {until!r}")
        return got

    def wait_for(self, text, timeout=20.0):
        """Reads until text has been written (from this call on), and no longer."""
        got, deadline = b"", time.monotonic() + timeout
        while text.encode() not in got:
            left = deadline - time.monotonic()
            r, _, _ = select.select([self.master], [], [], max(0.0, left))
            if not r:
                raise RuntimeError(f"wendax did not show {text!r}")
            chunk = os.read(self.master, 65536)
            if not chunk:
                raise RuntimeError(f"wendax ended before it showed {text!r}")
            got = got[-len(text) * 4:] + chunk
        return got

    def send(self, data):
        os.write(self.master, data)

    def cpu_and_wakeups(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])  # utime + stime
        with open(f"/proc/{self.proc.pid}/status") as f:
            switches = next(int(line.split()[1]) for line in f
                            if line.startswith("voluntary_ctxt_switches"))
        return ticks * 1000.0 / os.sysconf("SC_CLK_TCK"), switches

    def wait_exit(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None and time.monotonic() < deadline:
            try:
                self.read(quiet_ms=20, timeout=0.05)
            except RuntimeError:
                pass
        return self.proc.poll()

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        os.close(self.master)


def line(name, figure, goal, ok, note=""):
    """One row of the table: what, the figure, the goal, the verdict, what stood beside it."""
    verdict = "-" if goal == "-" else "met" if ok else "MISSED"
    print(f"{name}\t{figure}\t{goal}\t{verdict}\t{note}", flush=True)


def per_key(w, key, count):
    sizes = []
    for _ in range(count):
        w.send(key)
        sizes.append(len(w.read(quiet_ms=120)))
    return sizes


def use_ring(a):
    ring = os.path.join(a.demo, "pgp", "pubring.pgp")
    if a.ring:
        shutil.copyfile(a.ring, ring)
    return ring


def bench_bytes(a):
    use_ring(a)
    w = Wendax(a.build, a.demo, ["NETMAIL.MSG", "FORCEMENU"])
    try:
        first = w.read("Wendax Menu", quiet_ms=300)
        menu = per_key(w, DOWN, 6) + per_key(w, UP, 6)
        w.send(b"v")
        w.read(VIEWER_SHOWN, quiet_ms=300)
        within = per_key(w, DOWN, 17)  # the bar from the first row to the last
        scroll = per_key(w, DOWN, 40)  # on the last row the list scrolls
        scroll_up = per_key(w, UP, 17) + per_key(w, UP, 20)
    finally:
        w.close()
    where = os.environ.get("WX_BENCH_TERMINAL", "xterm")
    line(f"[{where}] first paint of the main menu screen", f"{len(first)} bytes", "-", True)
    line(f"[{where}] main menu bar move", f"{max(menu)} bytes (most)", "at most 130",
         max(menu) <= 130, f"median {statistics.median(menu):.0f}")
    mean_within = statistics.mean(within[1:])
    line(f"[{where}] viewer Down that moves the bar within the page", f"{mean_within:.0f} bytes (mean)",
         "under 300", mean_within < 300, f"most {max(within[1:])}")
    mean_scroll, mean_back = statistics.mean(scroll), statistics.mean(scroll_up[17:])
    line(f"[{where}] viewer Down that scrolls the list", f"{mean_scroll:.0f} bytes (mean)",
         "under 300", mean_scroll < 300, f"most {max(scroll)}")
    line(f"[{where}] viewer Up that scrolls the list back", f"{mean_back:.0f} bytes (mean)",
         "under 300", mean_back < 300, f"most {max(scroll_up[17:])}")


def idle_over(w, seconds):
    cpu0, sw0 = w.cpu_and_wakeups()
    end = time.monotonic() + seconds
    out = 0
    while time.monotonic() < end:
        r, _, _ = select.select([w.master], [], [], max(0.0, end - time.monotonic()))
        if r:
            out += len(os.read(w.master, 65536))
    cpu1, sw1 = w.cpu_and_wakeups()
    return cpu1 - cpu0, sw1 - sw0, out


def bench_idle(a):
    s = a.seconds
    goal_cpu, goal_wakeups = 5.0, 10
    w = Wendax(a.build, a.demo, ["NETMAIL.MSG", "FORCEMENU"])
    try:
        w.read("Wendax Menu", quiet_ms=500)
        results = [("main menu",) + idle_over(w, s)]
        w.send(b"v")
        w.read(VIEWER_SHOWN, quiet_ms=500)
        results.append(("keyring viewer",) + idle_over(w, s))
        w.send(F1)
        w.read("Press a key", quiet_ms=500)
        results.append(("help box of the viewer",) + idle_over(w, s))
    finally:
        w.close()
    # A child program waiting for a key: the shell of Alt-J, on the launcher's screen.
    w = Wendax(a.build, a.demo, ["NETMAIL.MSG", "FORCEMENU"],
               {"COMSPEC": "/bin/sh", "SHELL": "/bin/sh"})
    try:
        w.wait_for("Wendax Menu")
        w.send(b"\x1bj")
        w.read(quiet_ms=500)
        w.send(b"echo child-ready\r")
        w.read("child-ready", quiet_ms=500)
        results.append(("a child program (the shell of Alt-J)",) + idle_over(w, s))
    finally:
        w.close()
    for name, cpu, wakeups, out in results:
        line(f"waiting {s:g} s for a key: {name}", f"{cpu:.0f} ms CPU, {wakeups} wake-ups",
             f"under {goal_cpu:g} ms, at most {goal_wakeups} wake-ups",
             cpu < goal_cpu and wakeups <= goal_wakeups, f"{out} bytes written")
    # The start-up countdown: its number changes once a second, nothing else happens.
    cfg = os.path.join(a.demo, "WENDAX.CFG")
    with open(cfg) as f:
        text = f.read()
    with open(cfg, "w") as f:
        f.write(text.replace("DELAY=0", f"DELAY={int(s) + 5}"))
    w = Wendax(a.build, a.demo, ["NETMAIL.MSG"])
    try:
        w.read("Wendax: ", quiet_ms=300)
        cpu, wakeups, out = idle_over(w, s)
    finally:
        w.close()
        with open(cfg, "w") as f:
            f.write(text)
    line(f"waiting {s:g} s: the start-up countdown", f"{cpu:.0f} ms CPU, {wakeups} wake-ups",
         f"under {goal_cpu:g} ms, one wake-up a second",
         cpu < goal_cpu and wakeups <= s + 3, f"{out} bytes written")


def set_pubring(demo, ring):
    """config.txt's PubRing names the ring, as a user names ~/.gnupg/pubring.kbx."""
    path = os.path.join(demo, "pgp", "config.txt")
    lines = [l for l in open(path, encoding="latin-1").read().splitlines()
             if not l.strip().lower().startswith("pubring")]
    lines.append(f"PubRing = {ring}")
    with open(path, "w", encoding="latin-1") as f:
        f.write("\r\n".join(lines) + "\r\n")


def viewer_open_ms(a, ring):
    """A whole wendax on a pty: from the key that opens the viewer to its first screen."""
    set_pubring(a.demo, ring)
    w = Wendax(a.build, a.demo, ["NETMAIL.MSG", "FORCEMENU"])
    try:
        w.wait_for("Wendax Menu")
        t0 = time.monotonic()
        w.send(b"v")
        w.wait_for(VIEWER_SHOWN, timeout=120)
        ms = (time.monotonic() - t0) * 1000
        w.send(ESC)
        w.wait_for("Wendax Menu", timeout=60)
        w.send(QUIT_CLICK)
        if w.wait_exit() != 0:
            raise RuntimeError("wendax did not end with exit code 0")
        return ms
    finally:
        w.close()


def timed(cmd):
    t = time.monotonic()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return (time.monotonic() - t) * 1000


def bench_rings(a):
    """The viewer on rings made by gpg1 (pubring.gpg) and by gpg 2 (pubring.kbx) of 1,000,
    10,000 and 100,000 keys, beside gpg --list-keys, gpg1 --list-keys and pgpdump on the
    same file (gpg1 and pgpdump read no keybox). Every run of every program is a whole
    process; the runs of one size go in random turns."""
    scratch = a.scratch
    homes = []
    gpg1_home = os.path.join(scratch, "gpg1-home")
    os.makedirs(gpg1_home, mode=0o700)
    homes.append(gpg1_home)
    rnd = random.Random(20261221)
    results = {}
    sizes = tuple(int(n) for n in a.sizes.split(","))
    try:
        for n in sizes:
            tasks = []
            for kind in ("gpg1", "gpg2"):
                ring = os.path.abspath(os.path.join(a.rings, f"{kind}-{n}.{'gpg' if kind == 'gpg1' else 'kbx'}"))
                with open(ring, "rb") as f:  # from the page cache for every program alike
                    while f.read(1 << 20):
                        pass
                if kind == "gpg1":
                    progs = {
                        "gpg": ["gpg", "--homedir", gpg1_home, "--batch", "--no-default-keyring",
                                "--keyring", ring, "--list-keys"],
                        "gpg1": ["gpg1", "--homedir", gpg1_home, "--batch", "--no-options",
                                 "--no-default-keyring", "--keyring", ring, "--list-keys"],
                        "pgpdump": ["pgpdump", ring]}
                else:
                    home = os.path.join(scratch, f"gpg2-home-{n}")
                    os.makedirs(home, mode=0o700)
                    homes.append(home)
                    # The home's trust database made before, its keybox the ring itself.
                    subprocess.run(["gpg", "--homedir", home, "--batch", "--list-keys"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    box = os.path.join(home, "pubring.kbx")
                    if os.path.exists(box):
                        os.remove(box)
                    shutil.copyfile(ring, box)
                    progs = {"gpg": ["gpg", "--homedir", home, "--batch", "--list-keys"]}
                # The peers' runs of 100,000 keys take minutes (gpg's of a keybox over two),
                # wendax's well under a second: it runs twice as often, and the peers
                # fewer times at that size.
                runs = a.runs if n < 100000 else max(2, (a.runs + 1) // 2)
                for _ in range(2 * a.runs + 1):
                    tasks.append((kind, n, "wendax", ring))
                for _ in range(runs):
                    for name, cmd in progs.items():
                        tasks.append((kind, n, name, cmd))
            if n == sizes[0]:  # gpg1's home gets its trust database before anything is timed
                timed(["gpg", "--homedir", gpg1_home, "--batch", "--list-keys"])
            rnd.shuffle(tasks)
            for kind, size, name, what in tasks:
                ms = viewer_open_ms(a, what) if name == "wendax" else timed(what)
                results.setdefault((kind, size, name), []).append(ms)
                if name == "wendax":
                    results[(kind, size, "bytes")] = [os.path.getsize(what)]
    finally:
        for home in homes:
            subprocess.run(["gpgconf", "--homedir", home, "--kill", "all"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    def stat(key):
        v = results[key]
        return statistics.median(v), min(v), max(v), len(v)
    for kind, what in (("gpg1", "gpg1-made pubring.gpg"), ("gpg2", "gpg 2-made pubring.kbx")):
        per_mb = {}
        for n in sizes:
            med, lo, hi, runs = stat((kind, n, "wendax"))
            mb = results[(kind, n, "bytes")][0] / 1e6
            per_mb[n] = (med, mb)
            gpg = stat((kind, n, "gpg"))[0]
            beside = [f"gpg --list-keys {gpg:.0f} ms ({gpg / med:.0f} x)"]
            if kind == "gpg1":
                g1 = stat((kind, n, "gpg1"))[0]
                dump = stat((kind, n, "pgpdump"))[0]
                beside += [f"gpg1 --list-keys {g1:.0f} ms ({g1 / med:.0f} x)",
                           f"pgpdump {dump:.0f} ms ({dump / med:.0f} x)"]
            else:
                beside.append("gpg1 and pgpdump read no keybox")
            line(f"[{what}, {n:,} keys, {mb:.1f} MB] the viewer opened on a pty: key to first screen",
                 f"{med:.1f} ms (median of {runs}, {lo:.1f}-{hi:.1f})",
                 "at least 100 x faster than gpg --list-keys", gpg >= 100 * med,
                 ", ".join(beside) + " (whole processes, medians)")
        if len(sizes) < 2:
            continue
        (t1, m1), (t2, m2) = per_mb[sizes[-2]], per_mb[sizes[-1]]
        line(f"[{what}] the viewer's cost against the file, {sizes[-2]:,} to {sizes[-1]:,} keys",
             f"{t2 / t1:.1f} x the time for {m2 / m1:.1f} x the file",
             "linear: at most 1.25 x the file's ratio", t2 / t1 <= 1.25 * m2 / m1,
             f"{t1 / m1:.1f} and {t2 / m2:.1f} ms per MB")


def bench_startup(a):
    # From the start of the process to the main menu on the screen; the process is ended
    # (SIGTERM, which leaves the terminal as it was) and waited for after each run.
    times = []
    for _ in range(a.runs):
        w = Wendax(a.build, a.demo, ["NETMAIL.MSG", "FORCEMENU"])
        try:
            w.wait_for("Wendax Menu")
            times.append((time.monotonic() - w.started) * 1000)
        finally:
            w.close()
    t0 = time.monotonic()
    for _ in range(a.runs):
        subprocess.run(["true"], check=True)
    spawn = (time.monotonic() - t0) * 1000 / a.runs
    median = statistics.median(times)
    line("start-up to the main menu (EXPLODEWINDOWS NO)", f"{median:.0f} ms (median of {a.runs})",
         "under 50 ms", median < 50, f"fastest {min(times):.0f} ms; starting /bin/true {spawn:.1f} ms")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("what", choices=["bytes", "idle", "rings", "startup"])
    p.add_argument("--build", required=True)
    p.add_argument("--demo", required=True)
    p.add_argument("--ring")
    p.add_argument("--rings", help="the rings of scripts/make_bench_rings.sh")
    p.add_argument("--scratch", help="an empty directory for the gpg homes of the rings")
    p.add_argument("--sizes", default="1000,10000,100000", help="ring sizes, in keys")
    p.add_argument("--seconds", type=float, default=10)
    p.add_argument("--runs", type=int, default=5)
    a = p.parse_args()
    {"bytes": bench_bytes, "idle": bench_idle, "rings": bench_rings,
     "startup": bench_startup}[a.what](a)


if __name__ == "__main__":
    main()
