/*
 * Replays a program's terminal output through libvterm and compares the resulting screen with an
 * expected one. Feed passes bytes to the emulator, which keeps the cells, while a callback notes
 * the cursor's visibility and shape in the object. Snapshot then turns the cells into characters
 * with DOS attributes, and DescribeDifference words what differs between two such screens. Bytes
 * must be fed before a snapshot can show them, and feeding goes on from the state the earlier
 * bytes left.
 */
#include "harness/terminal_replay.h"

#include <vterm.h>

#include <cstdio>
#include <string>

#include "platform/cp437.h"
#include "platform/renderer.h"

namespace wx::test {

struct VtermCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* self = static_cast<TerminalReplay*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = val->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE)
      self->cursor_block_ = val->number == VTERM_PROP_CURSORSHAPE_BLOCK;
    return 1;
  }
};

namespace {

// An indexed colour back to its DOS number: ANSI 0-7 through the (self-inverse) map,
// 8-15 the bright ones. -1 when it has none.
int DosColor(const VTermColor& c, int limit) {
  if (!VTERM_COLOR_IS_INDEXED(&c) || VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c))
    return -1;
  const int idx = c.indexed.idx;
  if (idx >= limit) return -1;
  // The map covers only 0-7, so a bright colour is mapped without its 8 and gets it back: ANSI 12
  // gives 8 + map(4) = 9.
  return idx < 8 ? DosToAnsiColor(idx) : 8 + DosToAnsiColor(idx - 8);
}

}  // namespace

TerminalReplay::TerminalReplay(int cols, int rows) : cols_(cols), rows_(rows) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  VTermScreen* screen = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer, not a copy, so the table must outlive every terminal; being static
  // it can serve them all, as the object itself travels in the user argument.
  static VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = &VtermCallbacks::SetTermProp;
    return c;
  }();
  vterm_screen_set_callbacks(screen, &callbacks, this);
  // The screen must be reset before use. With the callbacks already set, the cursor properties
  // this sets reach the object too.
  vterm_screen_reset(screen, 1);
}

TerminalReplay::~TerminalReplay() {
  vterm_free(vt_);
}

void TerminalReplay::Feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(vterm_obtain_screen(vt_));
}

int TerminalReplay::MarkedOutside(int colOffset, int rowOffset, int firstRow) const {
  VTermScreen* screen = vterm_obtain_screen(vt_);
  int marked = 0;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < cols_; ++c) {
      // From the terminal's 0-based cells to the frame's 1-based ones: with colOffset 10, c = 10
      // is column 1 and c = 9 is column 0, outside. Frame rows above firstRow count as outside
      // too.
      const int row = r + 1 - rowOffset, col = c + 1 - colOffset;
      if (row >= firstRow && row <= ScreenRows && col >= 1 && col <= ScreenCols) continue;
      VTermScreenCell vc;
      vterm_screen_get_cell(screen, VTermPos{r, c}, &vc);
      const bool blank = vc.chars[0] == 0 || vc.chars[0] == U' ';
      if (!blank || !VTERM_COLOR_IS_DEFAULT_BG(&vc.bg)) ++marked;
    }
  }
  return marked;
}

VtermSnapshot TerminalReplay::Snapshot(int colOffset, int rowOffset) const {
  VtermSnapshot snap;
  VTermScreen* screen = vterm_obtain_screen(vt_);
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int col = 1; col <= ScreenCols; ++col) {
      const int r = row - 1 + rowOffset, c = col - 1 + colOffset;
      if (r < 0 || r >= rows_ || c < 0 || c >= cols_) {
        snap.screen.At(col, row) = Cell{' ', 0};
        continue;
      }
      VTermScreenCell vc;
      vterm_screen_get_cell(screen, VTermPos{r, c}, &vc);
      const uint32_t first = vc.chars[0];
      // The right half of a double-width character is a cell of its own here, too.
      const char32_t u = first == UINT32_MAX ? WideTail : first ? first : U' ';
      const int fg = DosColor(vc.fg, 16);
      // Only 0-7 fit, since the attribute has three background bits and its top bit is blink.
      const int bg = DosColor(vc.bg, 8);
      Cell& cell = snap.screen.At(col, row);
      // libvterm copies chars up to the first 0: an erased cell leaves chars[1] unset.
      const bool combined = first != 0 && first != UINT32_MAX && vc.chars[1] != 0;
      if (fg < 0 || bg < 0 || combined || (vc.width != 1 && vc.width != 2 && u != WideTail)) {
        ++snap.unmapped;
        cell = Cell{u, 0};
        continue;
      }
      cell.Ch = u;
      if (u == WideTail && col > 1) {
        // A wide character is seen in the colours of its left half; libvterm keeps the
        // right half's old ones.
        cell.Attr = snap.screen.At(col - 1, row).Attr;
        continue;
      }
      // Foreground 7 on background 1 with blink gives 0x07 | 0x10 | 0x80 = 0x97.
      cell.Attr = static_cast<uint8_t>(fg | (bg << 4) | (vc.attrs.blink ? 0x80 : 0));
    }
  }
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  // Not clipped: a cursor outside the frame gives a position below 1 or beyond the frame's size.
  snap.screen.Cursor.Col = pos.col + 1 - colOffset;
  snap.screen.Cursor.Row = pos.row + 1 - rowOffset;
  snap.screen.Cursor.Visible = cursor_visible_;
  snap.screen.Cursor.Start = cursor_block_ ? 0 : 6;
  snap.screen.Cursor.End = cursor_block_ ? 8 : 7;
  return snap;
}

std::string DescribeDifference(const ScreenBuffer& want, const ScreenBuffer& got) {
  std::string out;
  int shown = 0;
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int col = 1; col <= ScreenCols; ++col) {
      Cell a = want.At(col, row), b = got.At(col, row);
      if (a.Ch == 0) a.Ch = ' ';
      if (b.Ch == 0) b.Ch = ' ';
      if (a == b) continue;
      // A blank shows only its background (an erased cell's foreground is the terminal's).
      if (a.Ch == ' ' && b.Ch == ' ' && (a.Attr & 0x70) == (b.Attr & 0x70)) continue;
      // Counting goes on after the tenth line so that the rest can be summed up: 13 differing
      // cells give ten lines and "3 more cells differ".
      if (shown++ < 10) {
        char line[96];
        std::snprintf(line, sizeof line, "cell %d,%d: want %04X/%02X, got %04X/%02X\n", col, row,
                      static_cast<unsigned>(a.Ch), a.Attr, static_cast<unsigned>(b.Ch), b.Attr);
        out += line;
      }
    }
  }
  if (shown > 10) out += std::to_string(shown - 10) + " more cells differ\n";
  const CursorState& wc = want.Cursor;
  const CursorState& gc = got.Cursor;
  // A hidden cursor's position is not compared, but its shape is.
  if (wc.Visible != gc.Visible || wc.IsBlock() != gc.IsBlock() ||
      (wc.Visible && (wc.Col != gc.Col || wc.Row != gc.Row))) {
    char line[128];
    std::snprintf(line, sizeof line, "cursor: want %d,%d %s %s, got %d,%d %s %s\n", wc.Col, wc.Row,
                  wc.Visible ? "shown" : "hidden", wc.IsBlock() ? "block" : "underline", gc.Col,
                  gc.Row, gc.Visible ? "shown" : "hidden", gc.IsBlock() ? "block" : "underline");
    out += line;
  }
  return out;
}

}  // namespace wx::test
