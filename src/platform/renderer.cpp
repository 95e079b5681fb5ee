#include "platform/renderer.h"

#include <algorithm>
#include <array>

#include "platform/char_width.h"
#include "platform/cp437.h"
#include "platform/locale_text.h"
#include "platform/scroll_finder.h"

namespace wx {

namespace {

void AppendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

// CSI with an optional count that the terminal takes as 1 when left out.
std::string CsiCount(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) AppendNumber(s, n);
  s += final;
  return s;
}

std::string Cup(int col, int row) {
  std::string s = "\x1b[";
  if (row != 1 || col != 1) AppendNumber(s, row);
  if (col != 1) {
    s += ';';
    AppendNumber(s, col);
  }
  s += 'H';
  return s;
}

int ForegroundCode(uint8_t attr) {
  const int fg = attr & 0x0F;
  return fg < 8 ? 30 + DosToAnsiColor(fg) : 90 + DosToAnsiColor(fg - 8);
}
int BackgroundCode(uint8_t attr) {
  return 40 + DosToAnsiColor((attr >> 4) & 7);
}

// The SGR parameters that take the pen from `from` (-1: the terminal's default pen) to
// `to`: either only what differs, or a reset and everything, whichever is shorter.
std::string SgrChange(int from, uint8_t to) {
  std::string diff;
  auto add = [&diff](int code) {
    if (!diff.empty()) diff += ';';
    AppendNumber(diff, code);
  };
  const bool blink = to & 0x80;
  const bool wasBlink = from >= 0 && (from & 0x80);
  if (blink != wasBlink) add(blink ? 5 : 25);
  if (from < 0 || ForegroundCode(static_cast<uint8_t>(from)) != ForegroundCode(to))
    add(ForegroundCode(to));
  if (from < 0 || BackgroundCode(static_cast<uint8_t>(from)) != BackgroundCode(to))
    add(BackgroundCode(to));
  if (from >= 0) {
    const std::string reset = "0;" + AttributeSgr(to);
    if (reset.size() < diff.size()) return reset;
  }
  return diff;
}

}  // namespace

int DosToAnsiColor(int dos) {
  static constexpr int Map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return Map[dos & 7];
}

std::string AttributeSgr(uint8_t attr) {
  std::string s;
  if (attr & 0x80) s += "5;";
  AppendNumber(s, ForegroundCode(attr));
  s += ';';
  AppendNumber(s, BackgroundCode(attr));
  return s;
}

std::string MonochromeSgr(uint8_t attr, bool dim) {
  std::string s = "0";
  const int fg = attr & 0x0F;
  if (fg >= 9) s += ";1";
  if (fg == 8 && dim) s += ";2";
  if (attr & 0x80) s += ";5";
  if (attr & 0x70) s += ";7";
  return s;
}

Renderer::Renderer(CursorShapes shapes, bool eraseBlanks)
    : Renderer(Features{shapes, eraseBlanks, true, true, false, false, ColorMode::Colours16, true, {}, {}}) {}

Renderer::Renderer(Features features)
    : shapes_(features.Shapes),
      eraseBlanks_(features.EraseBlanks && features.Colors == ColorMode::Colours16),
      scrollRows_(features.ScrollRows),
      columnMoves_(features.ColumnMoves),
      scrollCounts_(features.ScrollCounts),
      backgroundErase_(features.BackgroundErase && features.Colors == ColorMode::Colours16),
      colors_(features.Colors),
      dim_(features.Dim),
      glyphs_(std::move(features.Glyphs)),
      charset_(std::move(features.Charset)) {
  for (int b = 0; b < 256; ++b) {
    if (!glyphs_[static_cast<size_t>(b)].empty()) continue;
    AppendUtf8(glyphs_[static_cast<size_t>(b)], Cp437ToUnicode(static_cast<uint8_t>(b)));
  }
}

void Renderer::AppendGlyph(std::string& out, char32_t ch) {
  const int b = UnicodeToCp437(ch);
  if (b >= 0) {
    out += glyphs_[static_cast<size_t>(b)];
    return;
  }
  // No control character (C1 included) reaches the terminal as one.
  if (ch >= 0x110000 || (ch >= 0xD800 && ch < 0xE000) || (ch >= 0x80 && ch < 0xA0)) ch = 0xFFFD;
  if (charset_.empty()) {
    AppendUtf8(out, ch);
    return;
  }
  auto it = otherGlyphs_.find(ch);
  if (it == otherGlyphs_.end()) it = otherGlyphs_.emplace(ch, CharInCharset(ch, charset_)).first;
  out += it->second;
}

const ScreenBuffer& Renderer::Normalised(const ScreenBuffer& next) {
  auto odd = [](char32_t ch) { return ch >= 0x300 && (ch == WideTail || CharWidth(ch) != 1); };
  if (std::none_of(next.Cells.begin(), next.Cells.end(), [&](const Cell& c) { return odd(c.Ch); }))
    return next;
  normalised_ = next;
  for (int row = 1; row <= ScreenRows; ++row) {
    for (int col = 1; col <= ScreenCols; ++col) {
      Cell& c = normalised_.At(col, row);
      if (!odd(c.Ch)) continue;
      if (c.Ch == WideTail) {
        const bool headed = col > 1 && normalised_.At(col - 1, row).Ch != WideTail &&
                            CharWidth(normalised_.At(col - 1, row).Ch) == 2;
        if (headed) {
          c.Attr = normalised_.At(col - 1, row).Attr;  // the terminal shows one character
        } else {
          c.Ch = ' ';
        }
      } else if (CharWidth(c.Ch) == 0 || !WideAt(next, col, row)) {
        c.Ch = ' ';
      }
    }
  }
  return normalised_;
}

void Renderer::Place(const Placement& placement) {
  if (placement == place_) return;
  place_ = placement;
  Invalidate();
}

std::string Renderer::CupAt(int col, int row) const {
  return Cup(col + place_.ColOffset, row + place_.RowOffset);
}

void Renderer::Invalidate() {
  last_.reset();
  curCol_ = curRow_ = 0;
  pen_ = {};
  cursorVisible_.reset();
  cursorBlock_.reset();
}

void Renderer::SetPen(std::string& out, uint8_t attr) {
  if (pen_.Attr == attr) return;
  if (colors_ == ColorMode::Monochrome) {
    // Attributes that look alike without colours need no change of pen.
    const std::string want = MonochromeSgr(attr, dim_);
    if (pen_.Attr < 0 || MonochromeSgr(static_cast<uint8_t>(pen_.Attr), dim_) != want)
      out += "\x1b[" + want + "m";
    pen_.Attr = attr;
    return;
  }
  out += "\x1b[";
  out += SgrChange(pen_.Attr, attr);
  out += 'm';
  pen_.Attr = attr;
}

bool Renderer::CursorAt(const ScreenBuffer& next, int col, int row) {
  return next.Cursor.Visible && std::clamp(next.Cursor.Col, 1, ScreenCols) == col &&
         std::clamp(next.Cursor.Row, 1, ScreenRows) == row;
}

bool Renderer::LooksSame(const ScreenBuffer& next, int col, int row, const Cell& shown) const {
  const Cell& want = next.At(col, row);
  if (CursorAt(next, col, row)) {
    // The cursor takes its colour from the cell: there the foreground counts too.
    return want == shown && !fgUnknown_[static_cast<size_t>((row - 1) * ScreenCols + col - 1)];
  }
  return want == shown ||
         (want.Ch == ' ' && shown.Ch == ' ' && (want.Attr & 0x70) == (shown.Attr & 0x70));
}

bool Renderer::PenWrites(const ScreenBuffer& next, int col, int row) const {
  const Cell& cell = next.At(col, row);
  return pen_.Attr >= 0 &&
         LooksSame(next, col, row, Cell{cell.Ch, static_cast<uint8_t>(pen_.Attr)});
}

void Renderer::Written(int col, int row) {
  shown_.At(col, row) = Cell{shown_.At(col, row).Ch, static_cast<uint8_t>(pen_.Attr)};
  fgUnknown_[static_cast<size_t>((row - 1) * ScreenCols + col - 1)] = false;
}

void Renderer::PutCell(std::string& out, const ScreenBuffer& next, int col, int row) {
  const Cell& cell = next.At(col, row);
  // A blank shows only its background: the pen's foreground does as well as any.
  if (!PenWrites(next, col, row)) SetPen(out, cell.Attr);
  AppendGlyph(out, cell.Ch);
  shown_.At(col, row).Ch = cell.Ch;
  Written(col, row);
  const int width = WideAt(next, col, row) ? 2 : 1;
  if (width == 2) {
    shown_.At(col + 1, row).Ch = WideTail;
    Written(col + 1, row);
  }
  // After the last column terminals disagree about where the cursor is.
  curCol_ = col + width <= ScreenCols ? col + width : 0;
  curRow_ = row;
}

void Renderer::MoveTo(std::string& out, const ScreenBuffer& next, int col, int row) {
  if (curRow_ == row && curCol_ == col) return;
  std::string best = CupAt(col, row);
  int reprinted = 0;  // the first column written over again, 0 for none
  if (curRow_ != 0) {
    // Straight up or down first; the column stays.
    const int dy = row - curRow_;
    std::string vertical;
    if (dy > 0) {
      vertical = dy <= 3 ? std::string(static_cast<size_t>(dy), '\n') : CsiCount(dy, 'B');
    } else if (dy == -1) {
      vertical = "\x1bM";
    } else if (dy < 0) {
      vertical = CsiCount(-dy, 'A');
    }
    // Then along the row, from the known column or from column 1 after a CR. Cells
    // passed over can simply be written again when the pen writes them as they look: the
    // terminal shows `next` there already (cells are drawn in screen order).
    auto reprint = [&](int from) -> std::optional<std::string> {
      std::string s;
      for (int c = from; c < col; ++c) {
        if (!PenWrites(next, c, row) || next.At(c, row).Ch == WideTail || WideAt(next, c, row))
          return std::nullopt;
        AppendGlyph(s, next.At(c, row).Ch);
      }
      return s;
    };
    auto consider = [&](const std::string& s, int from = 0) {
      if (vertical.size() + s.size() < best.size()) {
        best = vertical + s;
        reprinted = from;
      }
    };
    if (columnMoves_) consider(CsiCount(col + place_.ColOffset, 'G'));
    // A carriage return goes to the terminal's first column, which is the frame's only
    // when the frame is not moved to the right.
    if (place_.ColOffset == 0) {
      if (col == 1) consider("\r");
      if (auto s = reprint(1)) consider("\r" + *s, 1);
      if (col > 1) consider('\r' + CsiCount(col - 1, 'C'));
    }
    if (curCol_ != 0) {
      if (col == curCol_) consider("");
      if (col > curCol_) {
        consider(CsiCount(col - curCol_, 'C'));
        if (auto s = reprint(curCol_)) consider(*s, curCol_);
      } else if (col < curCol_) {
        const int n = curCol_ - col;
        consider(n <= 3 ? std::string(static_cast<size_t>(n), '\b') : CsiCount(n, 'D'));
      }
    }
  }
  out += best;
  if (reprinted > 0) {
    for (int c = reprinted; c < col; ++c) {
      shown_.At(c, row).Ch = next.At(c, row).Ch;
      Written(c, row);
    }
  }
  curCol_ = col;
  curRow_ = row;
}

bool Renderer::Scroll(std::string& out, const ScreenBuffer& next, const RowScroll& scroll) {
  // The margins keep the rows outside the band where they are: lines deleted at the
  // band's top (or SU) move the rest up, lines inserted there (or SD) move it down. Every
  // VT100-like terminal (xterm, tmux, screen, the Linux console) knows DECSTBM, DL and IL,
  // and DECSTBM homes the cursor. The margins are set even for all 25 rows: the terminal
  // may have more. A band of fewer columns has left and right margins as well (DECSLRM,
  // which homes the cursor too), on a terminal that has them: the scroll then moves only
  // its columns.
  // Beside the frame the terminal's lines are blank in its default colours: whole lines
  // that move on a wider terminal must open in those too, and are then unknown. Else a
  // terminal that erases in the pen's background opens them blank in it: the pen is set
  // first to what the opened cells mostly want.
  const bool columns = scroll.Left != 1 || scroll.Right != ScreenCols;
  const int n = scroll.By > 0 ? scroll.By : -scroll.By;
  if (!columns && place_.TerminalCols > ScreenCols) {
    if (pen_.Attr >= 0) out += "\x1b[m";
    pen_ = {};
  } else if (backgroundErase_) {
    const int first = scroll.By > 0 ? scroll.Bottom - n + 1 : scroll.Top;
    std::array<int, 8> blanks{};
    for (int r = first; r < first + n; ++r)
      for (int c = scroll.Left; c <= scroll.Right; ++c)
        if (next.At(c, r).Ch == ' ') ++blanks[static_cast<size_t>((next.At(c, r).Attr >> 4) & 7)];
    const auto most = std::max_element(blanks.begin(), blanks.end());
    const int bg = static_cast<int>(most - blanks.begin());
    if (*most > 0 && (pen_.Attr < 0 || ((pen_.Attr >> 4) & 7) != bg)) {
      // The first cell in that background, so that its text needs no other pen.
      uint8_t attr = static_cast<uint8_t>(bg << 4 | 7);
      bool found = false;
      for (int r = first; r < first + n && !found; ++r)
        for (int c = scroll.Left; c <= scroll.Right && !found; ++c)
          if (((next.At(c, r).Attr >> 4) & 7) == bg) {
            attr = next.At(c, r).Attr;
            found = true;
          }
      SetPen(out, attr);
    }
  }
  const int dx = place_.ColOffset, dy = place_.RowOffset;
  out += "\x1b[" + std::to_string(scroll.Top + dy) + ";" + std::to_string(scroll.Bottom + dy) + "r";
  if (columns)
    out += "\x1b[" + std::to_string(scroll.Left + dx) + ";" + std::to_string(scroll.Right + dx) + "s";
  if (scrollCounts_) {
    out += CsiCount(n, scroll.By > 0 ? 'S' : 'T');
  } else {
    out += CupAt(scroll.Left, scroll.Top);
    out += CsiCount(n, scroll.By > 0 ? 'M' : 'L');
  }
  out += "\x1b[r";
  if (columns) out += "\x1b[s";
  // Resetting the margins homes the cursor: the terminal's first cell, where the frame
  // has it.
  const int homeCol = 1 - dx, homeRow = 1 - dy;
  const bool inFrame = homeCol >= 1 && homeCol <= ScreenCols && homeRow >= 1 && homeRow <= ScreenRows;
  curCol_ = inFrame ? homeCol : 0;
  curRow_ = inFrame ? homeRow : 0;
  return backgroundErase_ && pen_.Attr >= 0;
}

std::string Renderer::Render(const ScreenBuffer& given) {
  const ScreenBuffer& next = Normalised(given);
  std::string out;
  const bool full = !last_.has_value();
  if (full) {
    // Default pen, autowrap off (the bottom-right cell must not scroll), and a clear
    // screen: the terminal may be larger than 80 x 25.
    out += "\x1b[0m\x1b[?7l\x1b[2J";
    marginsOn_ = false;
    pen_ = {};
    curCol_ = curRow_ = 0;
  }
  std::array<bool, ScreenRows + 1> opened{};     // rows a scroll left blank, to be written whole
  int openedLeft = 1, openedRight = ScreenCols;  // in these columns
  if (full) {
    shown_ = next;
    fgUnknown_.fill(false);
  } else {
    shown_ = *last_;
    auto scroll = scrollRows_ ? FindRowScroll(shown_, next, margins_,
                                              scrollCounts_ ? ScrollCostByCounts : ScrollCostByLines)
                              : std::nullopt;
    if (scroll && scroll->Top < place_.FirstRow) scroll.reset();  // a band through rows not shown
    if (scroll) {
      if (scroll->Left != 1 || scroll->Right != ScreenCols) {
        if (!marginsOn_) out += "\x1b[?69h";  // CSI s now sets margins (DECLRMM)
        marginsOn_ = true;
      }
      const bool blanked = Scroll(out, next, *scroll);
      ApplyRowScroll(shown_, *scroll);
      const int n = scroll->By > 0 ? scroll->By : -scroll->By;
      const int first = scroll->By > 0 ? scroll->Bottom - n + 1 : scroll->Top;
      for (int r = first; r < first + n; ++r) {
        if (!blanked) {
          opened[static_cast<size_t>(r)] = true;
          continue;
        }
        for (int c = scroll->Left; c <= scroll->Right; ++c)
          shown_.At(c, r) = Cell{' ', static_cast<uint8_t>(pen_.Attr)};
      }
      openedLeft = scroll->Left;
      openedRight = scroll->Right;
      // What was moved is not told apart here; the cursor's cell is written again.
      for (int r = scroll->Top; r <= scroll->Bottom; ++r)
        for (int c = scroll->Left; c <= scroll->Right; ++c)
          fgUnknown_[static_cast<size_t>((r - 1) * ScreenCols + c - 1)] = true;
    }
  }
  for (int row = place_.FirstRow; row <= ScreenRows; ++row) {
    for (int col = 1; col <= ScreenCols; ++col) {
      const Cell& cell = next.At(col, row);
      if (cell.Ch == WideTail) continue;  // written with the character it is the half of
      auto differs = [&](int c) {
        return full || (opened[static_cast<size_t>(row)] && c >= openedLeft && c <= openedRight) ||
               !LooksSame(next, c, row, shown_.At(c, row));
      };
      const bool wide = WideAt(next, col, row);
      if (!differs(col) && !(wide && differs(col + 1))) continue;
      if (eraseBlanks_ && cell.Ch == ' ' && !CursorAt(next, col, row)) {
        // A run of blanks in one colour is erased (ECH) rather than written, when enough
        // of it must be written anyway. Erased cells get a foreground of the terminal's
        // choosing, so the run stops short of the cursor.
        int end = col, changed = 1;
        while (end < ScreenCols && next.At(end + 1, row) == cell && !CursorAt(next, end + 1, row))
          changed += differs(++end);
        if (changed >= MinErase) {
          MoveTo(out, next, col, row);
          SetPen(out, cell.Attr);
          out += CsiCount(end - col + 1, 'X');
          for (int c = col; c <= end; ++c) {
            shown_.At(c, row) = cell;
            fgUnknown_[static_cast<size_t>((row - 1) * ScreenCols + c - 1)] = true;
          }
          curCol_ = col;  // erasing does not move the cursor
          curRow_ = row;
          col = end;
          continue;
        }
      }
      MoveTo(out, next, col, row);
      PutCell(out, next, col, row);
      if (wide) ++col;
    }
  }
  const CursorState& cursor = next.Cursor;
  const bool block = cursor.IsBlock();
  if (cursorBlock_ != block) {
    if (shapes_ == CursorShapes::LinuxConsole) {
      out += block ? "\x1b[?6c" : "\x1b[?2c";
    } else {
      out += block ? "\x1b[1 q" : "\x1b[3 q";  // blinking block, blinking underline
    }
    cursorBlock_ = block;
  }
  const int cursorRow = std::clamp(cursor.Row, 1, ScreenRows);
  const bool visible = cursor.Visible && cursorRow >= place_.FirstRow;  // not on a row left out
  if (visible) MoveTo(out, next, std::clamp(cursor.Col, 1, ScreenCols), cursorRow);
  if (cursorVisible_ != visible) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    cursorVisible_ = visible;
  }
  shown_.Cursor = next.Cursor;
  last_ = shown_;
  return out;
}

}  // namespace wx
