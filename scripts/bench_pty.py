#!/usr/bin/env python3
"""The real wendax on an 80 x 25 pseudo-terminal, for the benchmarks: the bytes it writes
for a key, the CPU time and wake-ups while it waits for one, and the wall time of whole
runs beside less and cp. Every process it starts is ended and waited for.

Usage: bench_pty.py bytes|idle|startup|viewer|sign --build BUILD --demo RUN_DIR
       [--ring PUBRING] [--runs N]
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

from screen_floor import Screen, floor_bytes

DOWN, UP, ESC, F1 = b"\x1b[B", b"\x1b[A", b"\x1b", b"\x1bOP"
VIEWER_SHOWN = "F1\u00b7Help"  # the viewer's bottom edge
MARGINS_QUERY = b"\x1b[?69$p"  # DECRQM for DECLRMM
QUIT_CLICK = b"\x1b[<0;45;23M\x1b[<0;45;23m"  # the Quit row of the main menu


def end_process(proc, master):
    """Waits up to 5 s for a process asked to end, kills it after that, closes its pty."""
    try:
        proc.wait(5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    os.close(master)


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
                chunk = self.read_chunk()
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
            chunk = self.read_chunk()
            if not chunk:
                raise RuntimeError(f"wendax ended before it showed {text!r}")
            got = got[-len(text) * 4:] + chunk
        return got

    def wait_all(self, texts, timeout=20.0):
        """Reads until every one of texts has been written (from this call on)."""
        got, deadline = b"", time.monotonic() + timeout
        want = [t.encode() for t in texts]
        while not all(t in got for t in want):
            r, _, _ = select.select([self.master], [], [], max(0.0, deadline - time.monotonic()))
            if not r:
                raise RuntimeError(f"wendax did not show {texts!r}")
            chunk = self.read_chunk()
            if not chunk:
                raise RuntimeError(f"wendax ended before it showed {texts!r}")
            got += chunk
        return got

    def send(self, data):
        os.write(self.master, data)

    def read_chunk(self):
        """What wendax wrote; its question about left and right margins is answered as
        xterm answers it (tmux does not answer)."""
        chunk = os.read(self.master, 65536)
        if MARGINS_QUERY in chunk and os.environ.get("WX_BENCH_TERMINAL") != "tmux":
            os.write(self.master, b"\x1b[?69;2$y")
        return chunk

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
            end_process(self.proc, self.master)
        else:
            os.close(self.master)


def line(name, figure, goal, ok, note=""):
    """One row of the table: what, the figure, the goal, the verdict, what stood beside it."""
    verdict = "-" if goal == "-" else "met" if ok else "MISSED"
    print(f"{name}\t{figure}\t{goal}\t{verdict}\t{note}", flush=True)


def per_key(w, key, count, screen):
    """Sends key count times; for each, the bytes written in answer and the floor for the
    same change of the screen (screen_floor.py), the screen as libvterm shows it."""
    sizes, floors = [], []
    margins = os.environ.get("WX_BENCH_TERMINAL", "xterm") != "tmux"
    for _ in range(count):
        before, cursor, pen = screen.cells(), screen.cursor(), screen.pen()
        w.send(key)
        out = w.read(quiet_ms=120)
        screen.feed(out)
        sizes.append(len(out))
        floors.append(floor_bytes(before, screen.cells(), cursor, pen, margins))
    return sizes, floors


def joined(*runs):
    return [x for r in runs for x in r[0]], [x for r in runs for x in r[1]]


def use_ring(a):
    ring = os.path.join(a.demo, "pgp", "pubring.pgp")
    if a.ring:
        shutil.copyfile(a.ring, ring)
    return ring


def spread(values):
    """The median and the spread (fastest to slowest) of repeated figures."""
    return statistics.median(values), min(values), max(values)


def write_long_message(path, lines=200):
    """A netmail of `lines` lines of ordinary text, some of them quotes, CR LF ended."""
    with open(path, "wb") as f:
        f.write(b"\x01MSGID: 2:240/1 5f3a1c07\r\nTo: Demo User, 2:240/5\r\n\r\n")
        for i in range(lines - 3):
            text = (f" JD> quoted line {i} of the long message" if i % 7 == 3
                    else f"Line {i} of a long message, ordinary text of a netmail")
            f.write(text.encode() + b"\r\n")


def bench_bytes(a):
    use_ring(a)
    where = os.environ.get("WX_BENCH_TERMINAL", "xterm")
    screen = Screen()
    w = Wendax(a.build, a.demo, ["NETMAIL.MSG", "FORCEMENU"])
    try:
        first = w.read("Wendax Menu", quiet_ms=300)
        screen.feed(first)
        menu = joined(per_key(w, DOWN, 6, screen), per_key(w, UP, 6, screen))
        w.send(b"v")
        screen.feed(w.read(VIEWER_SHOWN, quiet_ms=300))
        within = per_key(w, DOWN, 17, screen)  # the bar from the first row to the last
        scroll = per_key(w, DOWN, 40, screen)  # on the last row the list scrolls
        per_key(w, UP, 17, screen)
        scroll_up = per_key(w, UP, 20, screen)
    finally:
        w.close()
        screen.close()
    line(f"[{where}] first paint of the main menu screen", f"{len(first)} bytes", "-", True)
    line(f"[{where}] main menu bar move", f"{max(menu[0])} bytes (most)", "at most 130",
         max(menu[0]) <= 130, f"median {statistics.median(menu[0]):.0f}; {floor_note(menu)}")
    # Every Down is counted, the first (which also shows the up marks) included.
    for name, (sizes, floors) in (("keyring viewer Down that moves the bar within the page", within),
                                  ("keyring viewer Down that scrolls the list", scroll),
                                  ("keyring viewer Up that scrolls the list back", scroll_up)):
        mean = statistics.mean(sizes)
        line(f"[{where}] {name}", f"{mean:.0f} bytes (mean of {len(sizes)})", "under 300",
             mean < 300, f"most {max(sizes)}; {floor_note((sizes, floors))}")
    # The message viewer on a message of 200 lines: the bar within the page, then Down on
    # the last text row, where the text scrolls, and back up.
    write_long_message(os.path.join(a.demo, "LONG.MSG"))
    screen = Screen()
    w = Wendax(a.build, a.demo, ["LONG.MSG", "FORCEMENU"])
    try:
        screen.feed(w.read("Wendax Menu", quiet_ms=300))
        w.send(b"m")
        screen.feed(w.read("1/200", quiet_ms=300))
        within = per_key(w, DOWN, 22, screen)
        scroll = per_key(w, DOWN, 40, screen)
        per_key(w, UP, 22, screen)
        back = per_key(w, UP, 20, screen)
    finally:
        w.close()
        screen.close()
    for name, (sizes, floors) in (("message viewer Down within the page", within),
                                  ("message viewer Down that scrolls the text", scroll),
                                  ("message viewer Up that scrolls the text back", back)):
        ratio = sum(sizes) / max(1, sum(floors))
        line(f"[{where}] {name} (200-line netmail)",
             f"{statistics.mean(sizes):.0f} bytes a key (mean of {len(sizes)}), {ratio:.2f} x the floor",
             "at most 1.3 x the floor", ratio <= 1.3,
             f"most {max(sizes)}; {floor_note((sizes, floors))}")


def floor_note(run):
    """The floor beside a figure: the least bytes for the same screens."""
    sizes, floors = run
    ratios = sorted(s / f for s, f in zip(sizes, floors) if f)
    worst = f", the key furthest from it {ratios[-1]:.2f} x" if ratios else ""
    return (f"the floor for the same screens (cells that change, least cursor moves and SGR, the "
            f"terminal's scroll region{' and margins' if os.environ.get('WX_BENCH_TERMINAL', 'xterm') != 'tmux' else ', no bce or ech, as its terminfo says'}): "
            f"mean {statistics.mean(floors):.0f}, most {max(floors)} bytes{worst}")


def idle_over(w, seconds):
    cpu0, sw0 = w.cpu_and_wakeups()
    end = time.monotonic() + seconds
    out = 0
    while time.monotonic() < end:
        r, _, _ = select.select([w.master], [], [], max(0.0, end - time.monotonic()))
        if r:
            out += len(w.read_chunk())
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


def process_ms(cmd):
    t = time.monotonic()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return (time.monotonic() - t) * 1000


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


def wrap_rows(length, text):
    """The screen rows of a line in the message viewer (a soft wrap at 79 columns)."""
    rows = 1
    while length > 79:
        cut = text.rfind(b" ", 1, 79)
        cut = 79 if cut < 0 else cut + 1
        text, length, rows = text[cut:], length - cut, rows + 1
    return rows


def wrap_rows_utf8(text):
    """The same for a UTF-8 line, whose rows the viewer counts in characters."""
    chars = text.decode("utf-8")
    rows = 1
    while len(chars) > 79:
        cut = chars.rfind(" ", 1, 79)
        cut = 79 if cut < 0 else cut + 1
        chars, rows = chars[cut:], rows + 1
    return rows


CYRILLIC_WORDS = ("съешь же ещё этих мягких французских булок да выпей чаю пока сисоп "
                  "читает почту а эха переходит к следующей теме дня")


def write_big_message(path, megabytes, utf8=False):
    """A netmail of about `megabytes` MB: kludges, then numbered lines of ordinary text of
    20 to 78 characters, every seventh a quote, every 500th a paragraph of 300 characters
    on one line; CR LF ended. Returns its number of viewer rows. With utf8, the text is
    Russian and the message says CHRS: UTF-8 4."""
    words = ("the quick brown fox jumps over a lazy dog while the sysop reads his mail "
             "and the echo moves on to the next topic of the day").split()
    if utf8:
        words = CYRILLIC_WORDS.split()
    head = b"\x01MSGID: 2:240/1 5f3a1c07\r\n\x01PID: bench\r\nTo: Demo User, 2:240/5\r\n\r\n"
    if utf8:
        head = b"\x01CHRS: UTF-8 4\r\n" + head
    rows, size, i = head.count(b"\r\n"), len(head), 0
    chunks = [head]
    target = megabytes * 1000 * 1000
    while size < target:
        if i % 500 == 499:
            text = f"{i:07d} " + " ".join(words[(i + k) % len(words)] for k in range(60))
        else:
            n = 3 + i % 11
            text = f"{i:07d} " + " ".join(words[(i + k) % len(words)] for k in range(n))
            text = text[:78]
            if i % 7 == 3:
                text = " JD> " + text[:70]
        b = text.encode()
        rows += wrap_rows_utf8(b) if utf8 else wrap_rows(len(b), b)
        chunks.append(b + b"\r\n")
        size += len(b) + 2
        i += 1
    with open(path, "wb") as f:
        f.write(b"".join(chunks))
    return rows


def vm_hwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        return next(int(l.split()[1]) for l in f if l.startswith("VmHWM"))


class Less:
    """less on a fresh pseudo-terminal of 80 x 25, from its start to its first screen."""

    def __init__(self, path, last_row_text):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = {k: v for k, v in os.environ.items() if not k.startswith("LESS")}
        env.update(TERM="xterm-256color", LC_ALL="C.UTF-8")
        t0 = time.monotonic()
        self.proc = subprocess.Popen(["less", path], env=env, stdin=slave, stdout=slave,
                                     stderr=slave, start_new_session=True, close_fds=True,
                                     preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)
        self.master = master
        got = b""
        while last_row_text not in got:
            r, _, _ = select.select([master], [], [], 20)
            if not r:
                raise RuntimeError("less did not show its first screen")
            got = got[-4096:] + os.read(master, 65536)
        self.first_screen_ms = (time.monotonic() - t0) * 1000
        self.hwm_kb = vm_hwm_kb(self.proc.pid)

    def close(self):
        os.write(self.master, b"q")
        end_process(self.proc, self.master)


def timed(w, key, text):
    t0 = time.monotonic()
    w.send(key)
    w.wait_for(text)
    return (time.monotonic() - t0) * 1000


def response_ms(w, key, quiet_ms=40):
    """From sending key to the last byte of what the screen wrote in answer (the output
    then stays quiet for quiet_ms)."""
    t0 = time.monotonic()
    w.send(key)
    last = None
    while True:
        r, _, _ = select.select([w.master], [], [], quiet_ms / 1000 if last else 5)
        if not r:
            break
        w.read_chunk()
        last = time.monotonic()
    if last is None:
        raise RuntimeError("wendax wrote nothing for a key")
    return (last - t0) * 1000


def bench_viewer(a):
    """The message viewer on a large message, the real wendax on a pty beside less."""
    mb = 50
    big = os.path.join(a.demo, "BIG.MSG")
    rows = write_big_message(big, mb)
    size = os.path.getsize(big)
    with open(big, "rb") as f:
        lines = f.read(100000).split(b"\r\n")
    row23 = lines[22].decode()  # the last text row of the viewer's first screen
    row24 = lines[23]  # the last row of less's first screen
    counter = f"1/{rows}"
    runs = ["wendax"] * a.runs + ["less"] * a.runs
    random.shuffle(runs)
    opened, whole, counted, closed, hwm, less_ms, less_kb = [], [], [], [], [], [], []
    for who in runs:
        if who == "less":
            l = Less(big, row24)
            less_ms.append(l.first_screen_ms)
            less_kb.append(l.hwm_kb)
            l.close()
            continue
        with open(big, "rb") as f:  # in the page cache
            while f.read(1 << 20):
                pass
        w = Wendax(a.build, a.demo, ["BIG.MSG", "FORCEMENU"])
        try:
            w.wait_for("Wendax Menu")
            t0 = time.monotonic()
            w.send(b"m")
            got = w.wait_all([row23, "Delete "])
            opened.append((time.monotonic() - t0) * 1000)
            whole.append((time.monotonic() - w.started) * 1000)
            if counter.encode() not in got:
                w.wait_for(counter)
            counted.append((time.monotonic() - t0) * 1000)
            hwm.append(vm_hwm_kb(w.proc.pid))
            w.read(quiet_ms=50)
            closed.append(timed(w, b"q", "Wendax Menu"))
            w.read(quiet_ms=50)
        finally:
            w.close()
    # Delete and Insert on the first row, key to the new counter on the screen, at 50 MB
    # and on a message of 200 lines, in random turns.
    small = os.path.join(a.demo, "LONG.MSG")
    write_long_message(small)
    keys = {}
    for name, n in random.sample([("BIG.MSG", rows), ("LONG.MSG", 200)], 2):
        w = Wendax(a.build, a.demo, [name, "FORCEMENU"])
        try:
            w.wait_for("Wendax Menu")
            w.send(b"m")
            w.wait_for(f"1/{n}")
            w.read(quiet_ms=50)
            dels, inss = [], []
            for _ in range(a.runs * 3):
                dels.append(response_ms(w, b"\x1b[3~"))
                inss.append(response_ms(w, b"\x1b[2~"))
            keys[name] = (dels, inss)
            w.send(b"q")
            w.wait_for("save")
            w.send(b"n")
            w.wait_for("Wendax Menu")
        finally:
            w.close()
    # Esc against Q, leaving the viewer of the 200-line message: the difference is the
    # wait after a lone Esc for a byte of a sequence that could follow.
    order = ["esc"] * a.runs + ["q"] * a.runs
    random.shuffle(order)
    leave = {"esc": [], "q": []}
    small_kb = []
    for k in order:
        w = Wendax(a.build, a.demo, ["LONG.MSG", "FORCEMENU"])
        try:
            w.wait_for("Wendax Menu")
            w.send(b"m")
            w.wait_for("1/200")
            w.read(quiet_ms=50)
            small_kb.append(vm_hwm_kb(w.proc.pid))
            leave[k].append(timed(w, ESC if k == "esc" else b"q", "Wendax Menu"))
        finally:
            w.close()

    o, omin, omax = spread(opened)
    lm, lmin, lmax = spread(less_ms)
    wm, wmin, wmax = spread(whole)
    ratio = wm / lm
    n = a.runs
    line(f"message viewer, {mb} MB netmail ({rows} rows): key m to the first page shown",
         f"{o:.1f} ms (median of {n}, {omin:.1f}-{omax:.1f})", "under 30 ms", o < 30,
         "whole process on a pty; the page is shown while the rest of the file is read")
    cm, cmin, cmax = spread(counted)
    line(f"message viewer, {mb} MB netmail: key m to the line counter shown (the whole file read)",
         f"{cm:.1f} ms (median of {n}, {cmin:.1f}-{cmax:.1f})", "at most 30 ms", cm <= 30,
         "whole process on a pty, the file in the page cache (read before each run); "
         "less reads no further than its first screen needs")
    ratios = [x / y for x, y in zip(sorted(whole), sorted(less_ms))]
    line(f"message viewer, {mb} MB netmail: wendax started, main menu, m, first page; against less",
         f"{ratio:.1f} x (medians of {n}; {min(ratios):.1f}-{max(ratios):.1f} rank by rank)",
         "at most 4 x", ratio <= 4,
         f"wendax {wm:.1f} ms ({wmin:.1f}-{wmax:.1f}), less started to its first screen "
         f"{lm:.1f} ms ({lmin:.1f}-{lmax:.1f}); whole processes on ptys in random turns")
    peak = statistics.median(hwm) / 1024
    goal_mb = size / 1048576 + 8
    line(f"message viewer, {mb} MB netmail: peak memory of the whole process (VmHWM)",
         f"{peak:.1f} MiB (median of {n})", f"at most the file + 8 MiB = {goal_mb:.1f} MiB",
         peak <= goal_mb,
         f"file {size / 1048576:.1f} MiB; on a 200-line netmail {statistics.median(small_kb) / 1024:.1f}"
         f" MiB; less {statistics.median(less_kb) / 1024:.1f} MiB")
    c, cmin, cmax = spread(closed)
    line(f"message viewer, {mb} MB netmail: Q to the main menu shown", f"{c:.1f} ms (median of {n},"
         f" {cmin:.1f}-{cmax:.1f})", "under 5 ms", c < 5, "whole process on a pty")
    for i, key in enumerate(("Delete", "Insert")):
        bm, bmin, bmax = spread(keys["BIG.MSG"][i])
        sm, smin, smax = spread(keys["LONG.MSG"][i])
        line(f"message viewer, {mb} MB netmail: {key} on the first row, key to screen",
             f"{bm:.2f} ms (median of {len(keys['BIG.MSG'][i])}, {bmin:.2f}-{bmax:.2f})", "-", True,
             f"200-line netmail {sm:.2f} ms ({smin:.2f}-{smax:.2f}); key to the last byte written, "
             "whole process on a pty (the key's own work: the in-process rows)")
    e, emin, emax = spread(leave["esc"])
    q, qmin, qmax = spread(leave["q"])
    line("Esc leaving the message viewer, key to the main menu, minus Q's",
         f"{e - q:.1f} ms (medians of {n} in random turns)", "at most 10 ms", e - q <= 10,
         f"Esc {e:.1f} ms ({emin:.1f}-{emax:.1f}), Q {q:.1f} ms ({qmin:.1f}-{qmax:.1f})")
    os.remove(big)
    os.remove(small)




def bench_sign(a):
    """Sign message on the real wendax (key S to "Press any key") with a fast PGP double,
    against cp and sync -d of the same message, whole processes in random turns."""
    # PGP is the stand-in of bench/pgp_stand_in.cpp: its output is the work file itself
    # (a hard link), so that what is timed is Wendax's own work, not a signature's.
    pgp = os.path.join(a.demo, "pgp", "pgp")
    if os.path.lexists(pgp):
        os.remove(pgp)
    shutil.copyfile(os.path.join(a.build, "pgp_stand_in"), pgp)
    os.chmod(pgp, 0o755)
    fs_type = subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "-T", a.demo], capture_output=True,
                             text=True).stdout.strip() or "unknown file system"
    msg = os.path.join(a.demo, "SIGN.MSG")
    original = os.path.join(a.demo, "sign-original.msg")
    copy = os.path.join(a.demo, "sign-copy.msg")
    # A 10 KB netmail shows the fixed cost of an operation (goal: at most 2 ms over the
    # peer); the big ones what grows with the message (goal: a ratio).
    for mb, goal in ((0.01, None), (10, 1.5), (50, 2.0)):
        write_big_message(original, mb)
        subprocess.run(["sync"], check=True)
        turns = ["wendax"] * a.runs + ["cp"] * a.runs
        random.shuffle(turns)
        sign, cp = [], []
        for who in turns:
            # Each turn starts from the unsigned message on the disk, the copy gone.
            shutil.copyfile(original, msg)
            if os.path.exists(copy):
                os.remove(copy)
            subprocess.run(["sync"], check=True)
            if who == "cp":
                t0 = time.monotonic()
                subprocess.run(["cp", original, copy], check=True)
                subprocess.run(["sync", "-d", copy], check=True)
                cp.append((time.monotonic() - t0) * 1000)
                continue
            w = Wendax(a.build, a.demo, ["SIGN.MSG", "FORCEMENU"])
            try:
                w.wait_for("Wendax Menu")
                w.read(quiet_ms=50)
                sign.append(timed(w, b"s", "Press any key"))
                w.send(b" ")
                w.wait_for("Wendax Menu")
            finally:
                w.close()
            if os.path.getmtime(msg) <= os.path.getmtime(original):
                raise RuntimeError("Sign did not rewrite the message")
        s, smin, smax = spread(sign)
        c, cmin, cmax = spread(cp)
        ratios = [x / y for x, y in zip(sorted(sign), sorted(cp))]
        size = f"{mb:g} MB" if mb >= 1 else f"{mb * 1000:g} KB"
        beside = (f"wendax {s:.2f} ms ({smin:.2f}-{smax:.2f}) with a static PGP stand-in that links the "
                  f"work file as its output; cp + sync -d {c:.2f} ms ({cmin:.2f}-{cmax:.2f}); whole "
                  f"processes in random turns, files in the build directory ({fs_type})")
        name = f"Sign message, {size} netmail, key S to \"Press any key\", against cp + sync -d"
        if goal is None:
            line(name, f"{s - c:+.2f} ms (medians of {a.runs})", "at most 2 ms more", s - c <= 2.0,
                 beside)
        else:
            line(name, f"{s / c:.2f} x (medians of {a.runs}; {min(ratios):.2f}-{max(ratios):.2f} "
                 "rank by rank)", f"at most {goal:g} x", s / c <= goal, beside)
    for f in (msg, original, copy):
        if os.path.exists(f):
            os.remove(f)


def bench_viewer_charsets(a):
    """The message viewer on a 50 MB netmail in UTF-8 (Russian, CHRS: UTF-8 4) beside the
    same netmail in code page 437 (English, no CHRS), in random turns: key to the first
    page and key to the line counter (the whole file read)."""
    msgs = {}
    for name, utf8 in (("BIG437.MSG", False), ("BIGUTF8.MSG", True)):
        path = os.path.join(a.demo, name)
        rows = write_big_message(path, 50, utf8)
        with open(path, "rb") as f:
            lines = f.read(100000).split(b"\r\n")
        # The last text row of the first screen; a quote's marker is drawn in a colour of
        # its own, so only its text is looked for.
        msgs[name] = (rows, lines[22].decode().lstrip(" JD>"), os.path.getsize(path))
    order = list(msgs) * a.runs
    random.shuffle(order)
    first_ms = {n: [] for n in msgs}
    whole_ms = {n: [] for n in msgs}
    for name in order:
        rows, row23, _ = msgs[name]
        w = Wendax(a.build, a.demo, [name, "FORCEMENU"])
        try:
            w.wait_for("Wendax Menu")
            t0 = time.monotonic()
            w.send(b"m")
            got = w.wait_all([row23, "Delete "])
            first_ms[name].append((time.monotonic() - t0) * 1000)
            counter = f"1/{rows}".encode()
            if counter not in got:
                w.wait_for(f"1/{rows}")
            whole_ms[name].append((time.monotonic() - t0) * 1000)
            w.read(quiet_ms=50)
            w.send(b"q")
            w.wait_for("Wendax Menu")
        finally:
            w.close()
    for what, times in (("key to the first page", first_ms), ("key to the line counter (whole file read)", whole_ms)):
        cp, u8 = statistics.median(times["BIG437.MSG"]), statistics.median(times["BIGUTF8.MSG"])
        ratio = u8 / cp
        line(f"[50 MB netmail, UTF-8 against code page 437] viewer {what}",
             f"{ratio:.2f} x ({u8:.1f} ms against {cp:.1f} ms, medians of {a.runs})",
             "at most 1.5 x", ratio <= 1.5,
             f"UTF-8 {min(times['BIGUTF8.MSG']):.1f}-{max(times['BIGUTF8.MSG']):.1f} ms, "
             f"CP437 {min(times['BIG437.MSG']):.1f}-{max(times['BIG437.MSG']):.1f} ms; "
             f"{msgs['BIGUTF8.MSG'][2] / 1e6:.1f} MB and {msgs['BIG437.MSG'][2] / 1e6:.1f} MB, "
             f"{msgs['BIGUTF8.MSG'][0]:,} and {msgs['BIG437.MSG'][0]:,} rows")
    for name in msgs:
        os.remove(os.path.join(a.demo, name))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("what", choices=["bytes", "idle", "startup", "viewer", "charsets", "sign"])
    p.add_argument("--build", required=True)
    p.add_argument("--demo", required=True)
    p.add_argument("--ring")
    p.add_argument("--seconds", type=float, default=10)
    p.add_argument("--runs", type=int, default=5)
    a = p.parse_args()
    {"bytes": bench_bytes, "idle": bench_idle, "startup": bench_startup, "viewer": bench_viewer,
     "charsets": bench_viewer_charsets, "sign": bench_sign}[a.what](a)


if __name__ == "__main__":
    main()
