#!/usr/bin/env python3
"""The least bytes that bring a terminal's screen from one frame to the next, for the
byte benchmarks: the screens come from libvterm (fed what wendax wrote), and the floor of
a key is the UTF-8 bytes of every cell whose character or colour changes, plus the least
cursor addressing and SGR that reach them (in row order; a short gap rewritten when that
is cheaper than a move, runs of blanks erased with ECH (on an xterm) or EL where cheaper),
taking the best of drawing in place and of a scroll first: the terminal's scroll region (DECSTBM),
and on an xterm its left and right margins (DECSLRM), set, scrolled (SU/SD) and reset,
counted in bytes, then the cells that still differ.

Imported by bench_pty.py; `screen_floor.py` alone runs its self-check.
"""

import ctypes
import ctypes.util

_lib = ctypes.CDLL(ctypes.util.find_library("vterm") or "libvterm.so.0")


class _Pos(ctypes.Structure):
    _fields_ = [("row", ctypes.c_int), ("col", ctypes.c_int)]


class _Cell(ctypes.Structure):
    _fields_ = [("chars", ctypes.c_uint32 * 6), ("width", ctypes.c_char),
                ("attrs", ctypes.c_uint32), ("fg", ctypes.c_uint8 * 4), ("bg", ctypes.c_uint8 * 4)]


_lib.vterm_new.restype = ctypes.c_void_p
_lib.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
_lib.vterm_free.argtypes = [ctypes.c_void_p]
_lib.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
_lib.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
_lib.vterm_input_write.restype = ctypes.c_size_t
_lib.vterm_output_read.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
_lib.vterm_obtain_screen.restype = ctypes.c_void_p
_lib.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
_lib.vterm_obtain_state.restype = ctypes.c_void_p
_lib.vterm_obtain_state.argtypes = [ctypes.c_void_p]
_lib.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
_lib.vterm_screen_enable_altscreen.argtypes = [ctypes.c_void_p, ctypes.c_int]
_lib.vterm_screen_get_cell.argtypes = [ctypes.c_void_p, _Pos, ctypes.POINTER(_Cell)]
_lib.vterm_state_get_cursorpos.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Pos)]


class _Value(ctypes.Union):
    _fields_ = [("number", ctypes.c_int), ("color", ctypes.c_uint8 * 4), ("ptr", ctypes.c_void_p)]


_lib.vterm_state_get_penattr.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.POINTER(_Value)]
BOLD, UNDERLINE, BLINK, REVERSE, FOREGROUND, BACKGROUND = 1, 2, 4, 5, 8, 9

BLANK_FG = (2, 0)


def _colour(c):
    if c[0] & 0x06:  # the default colour
        return ("d",)
    if c[0] & 0x01:
        return ("i", c[1])
    return ("rgb", c[1], c[2], c[3])


class Screen:
    """A libvterm screen of rows x cols fed the bytes a program writes."""

    def __init__(self, rows=25, cols=80):
        self.rows, self.cols = rows, cols
        self.vt = _lib.vterm_new(rows, cols)
        _lib.vterm_set_utf8(self.vt, 1)
        self.screen = _lib.vterm_obtain_screen(self.vt)
        self.state = _lib.vterm_obtain_state(self.vt)
        _lib.vterm_screen_enable_altscreen(self.screen, 1)
        _lib.vterm_screen_reset(self.screen, 1)
        self._drain = ctypes.create_string_buffer(4096)

    def feed(self, data):
        _lib.vterm_input_write(self.vt, data, len(data))
        while _lib.vterm_output_read(self.vt, self._drain, 4096) > 0:  # its answers: dropped
            pass

    def cells(self):
        """Rows of (text, attributes) cells: text is the cell's characters as a str."""
        out, cell = [], _Cell()
        for r in range(self.rows):
            row = []
            for c in range(self.cols):
                _lib.vterm_screen_get_cell(self.screen, _Pos(r, c), ctypes.byref(cell))
                text = "".join(chr(x) for x in cell.chars if x) or " "
                a = cell.attrs
                attrs = (a & 1, (a >> 1) & 3, (a >> 4) & 1, (a >> 5) & 1, _colour(cell.fg), _colour(cell.bg))
                if text == " " and not attrs[1] and not attrs[3]:  # a blank shows only its background
                    attrs = (0, 0, 0, 0, ("d",), attrs[5])
                row.append((text, attrs))
            out.append(row)
        return out

    def cursor(self):
        p = _Pos()
        _lib.vterm_state_get_cursorpos(self.state, ctypes.byref(p))
        return p.row, p.col

    def pen(self):
        """The attributes the next character written gets, as cells() gives them."""
        v = _Value()

        def get(attr):
            _lib.vterm_state_get_penattr(self.state, attr, ctypes.byref(v))
            return v

        bold, under = get(BOLD).number & 1, get(UNDERLINE).number & 3
        blink, rev = get(BLINK).number & 1, get(REVERSE).number & 1
        fg, bg = _colour(list(get(FOREGROUND).color)), _colour(list(get(BACKGROUND).color))
        return (bold, under, blink, rev, fg, bg)

    def close(self):
        _lib.vterm_free(self.vt)


def _digits(n):
    return len(str(n))


DEFAULT = (0, 0, 0, 0, ("d",), ("d",))


def _sgr_cost(pen, attrs):
    """Bytes of the least SGR from pen to attrs (0 when equal): the parameters that change,
    or a reset (an empty first parameter) and those that differ from the defaults."""
    if pen == attrs:
        return 0
    if pen == DEFAULT:
        return _sgr_params(pen, attrs)
    return min(_sgr_params(pen, attrs), 1 + _sgr_params(DEFAULT, attrs) if attrs != DEFAULT else 3)


def _sgr_params(pen, attrs):
    if pen == attrs:
        return 2  # ESC [ m after a reset's ;
    params = []
    names = [("1", "22"), None, ("5", "25"), ("7", "27")]
    for i in (0, 2, 3):
        if pen[i] != attrs[i]:
            params.append(names[i][0] if attrs[i] else names[i][1])
    if pen[1] != attrs[1]:
        params.append("4" if attrs[1] else "24")
    for i, base in ((4, 30), (5, 40)):
        if pen[i] != attrs[i]:
            col = attrs[i]
            if col[0] == "d":
                params.append(str(base + 9))
            elif col[0] == "i" and col[1] < 8:
                params.append(str(base + col[1]))
            elif col[0] == "i" and col[1] < 16:
                params.append(str(base + 60 + col[1] - 8))
            elif col[0] == "i":
                params.append(f"{base + 8};5;{col[1]}")
            else:
                params.append(f"{base + 8};2;{col[1]};{col[2]};{col[3]}")
    # "ESC [ params m": 3 bytes and the parameters with their separators
    return 3 + sum(len(p) for p in params) + len(params) - 1


def _move_cost(fr, fc, tr, tc):
    """Least bytes of cursor movement from (fr, fc) to (tr, tc), 0-based."""
    if (fr, fc) == (tr, tc):
        return 0
    cup = 3 + _digits(tr + 1) + (0 if tc == 0 else 1 + _digits(tc + 1)) if (tr, tc) != (0, 0) else 3
    dr = tr - fr
    vert = 0 if dr == 0 else min(dr, 3 + (_digits(dr) if dr > 1 else 0)) if dr > 0 else \
        3 + (_digits(-dr) if dr < -1 else 0)
    dc = tc - fc
    if dc == 0:
        horiz = 0
    else:
        rel = 3 + (_digits(abs(dc)) if abs(dc) > 1 else 0)
        if dc < 0 and abs(dc) <= 2:
            rel = min(rel, abs(dc))  # backspaces
        cr = 1 + (0 if tc == 0 else 3 + (_digits(tc) if tc > 1 else 0))
        cha = 3 + (_digits(tc + 1) if tc > 0 else 0)
        horiz = min(rel, cr, cha)
    return min(cup, vert + horiz)


def draw_cost(before, after, cursor, pen=None, ech=True, bce=True):
    """Bytes to turn before into after by writing the cells that differ, in row order;
    ech: whether the terminal erases a run of blanks with ECH (else only to the line's end);
    bce: whether erased cells take the pen's background (else the default colours, so that
    only blanks in the default background can be erased)."""
    rows, cols = len(after), len(after[0])
    cost, (r0, c0) = 0, cursor
    for r in range(rows):
        changed = [c for c in range(cols) if before[r][c] != after[r][c]]
        if not changed:
            continue
        runs, start, prev = [], changed[0], changed[0]
        for c in changed[1:]:
            if c != prev + 1:
                runs.append((start, prev))
                start = c
            prev = c
        runs.append((start, prev))
        i = 0
        while i < len(runs):
            s, e = runs[i]
            # join the next run across a gap when writing the gap is cheaper than a move
            while i + 1 < len(runs):
                ns, ne = runs[i + 1]
                gap = after[r][e + 1:ns]
                # a blank in the pen's background can be written with that pen as it is
                gap_bytes = sum(len(t.encode()) for t, _ in gap) + \
                    sum(1 for (t, a) in gap if pen is not None and a != pen and
                        not (t == " " and a[5] == pen[5] and not pen[1] and not pen[3])) * 3
                if gap_bytes <= _move_cost(r, e + 1, r, ns):
                    e = ne
                    i += 1
                else:
                    break
            cost += _move_cost(r0, c0, r, s)
            c = s
            while c <= e:
                text, attrs = after[r][c]
                if pen is None:
                    pen = attrs
                if text == " " and attrs[:5] == (0, 0, 0, 0, ("d",)) and not pen[1] and not pen[3]:
                    attrs = pen[:5] + (attrs[5],)  # a blank needs only its background
                erasable = bce or (attrs[5] == ("d",) and not attrs[3])
                if text == " " and erasable:  # a run of blanks of one colour: erased, when cheaper
                    n = 1
                    while c + n <= e and after[r][c + n] == after[r][c]:
                        n += 1
                    to_eol = c + n == cols and all(after[r][x] == after[r][c] for x in range(c, cols))
                    erase = 3 if to_eol else 3 + (_digits(n) if n > 1 else 0) if ech else n
                    if erase < n:
                        if bce:  # the erase takes the pen's background
                            cost += _sgr_cost(pen, attrs)
                            pen = attrs
                        cost += erase
                        if c + n <= e:
                            cost += _move_cost(r, c, r, c + n)
                        c += n
                        continue
                cost += _sgr_cost(pen, attrs) + len(text.encode())
                pen = attrs
                c += 1
            r0, c0 = r, min(e + 1, cols - 1)
            i += 1
    return cost


def _row_cost(src, dst, r, pen, ech, bce):
    """Bytes to turn one row src into dst, the cursor coming from the end of the row above."""
    if src == dst:
        return 0
    cols = len(dst)
    before = [[(" ", pen)] * cols for _ in range(r)] + [src]
    after = [[(" ", pen)] * cols for _ in range(r)] + [dst]
    return draw_cost(before, after, (max(0, r - 1), cols - 1), pen, ech, bce)


def _digits_pair(a, b):
    return 4 + _digits(a + 1) + _digits(b + 1)


def floor_bytes(before, after, cursor, pen, margins):
    """The least bytes for the key: drawing in place, or one scroll of a region (and, with
    margins, of a column band) by one to three rows and then drawing what still differs.
    margins: an xterm (left and right margins, ECH, bce); else tmux (none of them: its
    terminfo entry names no ech and no bce, so runs of blanks inside a line are written,
    and only blanks in the default colours are erased or scrolled in).
    Rows are costed one by one (the cursor coming from the row above), so that every
    region of every band can be tried."""
    rows, cols = len(after), len(after[0])
    ech = bce = margins  # an xterm; tmux's terminfo entry names neither
    blank_attrs = (0, 0, 0, 0, ("d",), pen[5] if bce else ("d",))
    out = [_row_cost(before[r], after[r], r, pen, ech, bce) for r in range(rows)]
    best = draw_cost(before, after, cursor, pen, ech, bce)
    changed = [r for r in range(rows) if out[r]]
    if not changed:
        return best
    bands = [(0, cols - 1)]
    if margins:
        bands += [(lf, rt) for lf in (0, 1, 2) for rt in (cols - 3, cols - 2, cols - 1)
                  if (lf, rt) != (0, cols - 1)]
    for left, right in bands:
        band_ops = 0 if (left, right) == (0, cols - 1) else _digits_pair(left, right) + 3
        for k in (1, -1, 2, -2, 3, -3):
            # in[r]: row r filled from row r + k of before (inside the band); blank[r]: row r
            # brought in blank by the scroll
            inn, blank = [], []
            for r in range(rows):
                src = r + k
                if 0 <= src < rows:
                    row = before[r][:left] + before[src][left:right + 1] + before[r][right + 1:]
                    inn.append(_row_cost(row, after[r], r, pen, ech, bce))
                else:
                    inn.append(None)
                row = before[r][:left] + [(" ", blank_attrs)] * (right - left + 1) + before[r][right + 1:]
                blank.append(_row_cost(row, after[r], r, pen, ech, bce))
            prefix = [0]
            for r in range(rows):
                prefix.append(prefix[-1] + out[r])
            for top in range(rows):
                for bottom in range(top + abs(k), rows):
                    region_ops = 0 if (top, bottom) == (0, rows - 1) else _digits_pair(top, bottom) + 3
                    ops = region_ops + band_ops + 3 + (_digits(abs(k)) if abs(k) > 1 else 0)
                    if ops >= best:
                        continue
                    cost = ops + prefix[top] + prefix[rows] - prefix[bottom + 1]
                    for r in range(top, bottom + 1):
                        filled = bottom - r < k if k > 0 else r - top < -k
                        c = blank[r] if filled else inn[r]
                        if c is None:
                            cost = None
                            break
                        cost += c
                        if cost >= best:
                            break
                    if cost is not None and cost < best:
                        best = cost
    return best


if __name__ == "__main__":
    s = Screen()
    s.feed(b"\x1b[H\x1b[2J" + b"".join(f"line {i}\r\n".encode() for i in range(24)))
    a = s.cells()
    pen = s.pen()
    s.feed(b"\x1b[5;10H\x1b[31mX")
    b = s.cells()
    print("one red X:", floor_bytes(a, b, (24, 0), pen, True), "(CUP 7 + SGR 5 + 1 = 13)")
    s.feed(b"\x1b[1;24r\x1b[24H\n\x1b[r")
    c = s.cells()
    print("a scroll of the page:", floor_bytes(b, c, (4, 10), s.pen(), False))
    s.close()
