// Turns the 80 x 25 cell buffer into the bytes a terminal needs to show it. It keeps the
// last frame it sent and what it knows of the terminal (cursor, pen, cursor mode), and
// sends only what changed: rows that moved up or down inside a band (a scrolled list) are
// moved by the terminal, then the cheapest cursor move to each cell that still differs,
// only the SGR parameters that differ, the cells' characters as UTF-8 (code page 437
// glyphs as the same bytes as ever), a double-width character once for its two cells. No I/O: the caller
// writes the bytes, which keeps it testable against a terminal emulator.
//
// The terminal must be in a mode where LF moves straight down (no output CR LF
// translation) and autowrap is off; a full paint turns autowrap off itself.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/screen_buffer.h"

namespace wx {

struct RowScroll;

class Renderer {
 public:
  // How the cursor's shape is set: DECSCUSR (xterm and most others), or the Linux
  // console's own sequence, which misreads DECSCUSR and prints its final letter.
  enum class CursorShapes { Decscusr, LinuxConsole };
  // Colours16: the DOS colours as SGR colours. Monochrome: no colour at all; a coloured
  // background is reverse video, a bright foreground bold, dark grey dim (where the
  // terminal has it), blink stays blink.
  enum class ColorMode { Colours16, Monochrome };
  struct Features {
    CursorShapes Shapes = CursorShapes::Decscusr;
    // Runs of blanks may be erased (ECH), which needs a terminal that erases in the
    // current background colour (xterm, the Linux console; not tmux or GNU screen).
    bool EraseBlanks = true;
    bool ScrollRows = true;   // DECSTBM with IL and DL move a band of rows
    bool ColumnMoves = true;  // CHA moves along a row
    // Inside a scroll region set, SU and SD scroll it without a cursor move (the terminal's
    // terminfo entry has indn and rin).
    bool ScrollCounts = false;
    // Rows a scroll opens are blank in the pen's background (bce, and not inside tmux or
    // GNU screen): the pen is set before a scroll, and the blanks it opens need no writing.
    bool BackgroundErase = false;
    ColorMode Colors = ColorMode::Colours16;
    bool Dim = true;  // SGR 2, for dark grey in monochrome
    // What each code page 437 byte is written as; empty: its glyph as UTF-8.
    std::array<std::string, 256> Glyphs{};
    // The terminal's character set for the characters that have no code page 437 form:
    // empty for UTF-8, else a name iconv knows (what it lacks is written as "?").
    std::string Charset;
  };
  explicit Renderer(CursorShapes shapes = CursorShapes::Decscusr, bool eraseBlanks = true);
  explicit Renderer(Features features);

  // The bytes that change the terminal from the last frame to `next`. The first frame,
  // and the first after Invalidate(), paints everything (and clears the terminal).
  std::string Render(const ScreenBuffer& next);
  // The terminal's contents and modes are unknown (resized, written by someone else).
  void Invalidate();
  // The terminal has left and right margins (DECLRMM and DECSLRM, as xterm has): a list
  // between a frame's sides, or beside a column of marks, scrolls without them. Scrolls
  // that use them turn DECLRMM on, which the caller turns off when it leaves.
  void UseMargins(bool on) { margins_ = on; }

  // Where the frame meets the terminal: rows above FirstRow are not shown (an 80 x 24
  // terminal leaves out the title row), and cell (col, row) is drawn on the terminal's
  // cell (col + ColOffset, row + RowOffset). A change repaints everything.
  struct Placement {
    int FirstRow = 1;
    int ColOffset = 0;
    int RowOffset = 0;
    int TerminalCols = ScreenCols;  // the terminal's width
    bool operator==(const Placement&) const = default;
  };
  void Place(const Placement& placement);

 private:
  // What the terminal has now. An unknown column (after writing into column 80, where
  // terminals disagree about the cursor) or row only allows absolute moves.
  struct Pen {
    int Attr = -1;  // the DOS attribute set by SGR; -1 the terminal's default pen
  };
  void MoveTo(std::string& out, const ScreenBuffer& next, int col, int row);
  void SetPen(std::string& out, uint8_t attr);
  void PutCell(std::string& out, const ScreenBuffer& next, int col, int row);
  static bool CursorAt(const ScreenBuffer& next, int col, int row);
  // Whether a cell showing `shown` looks as `next` wants it at (col, row).
  bool LooksSame(const ScreenBuffer& next, int col, int row, const Cell& shown) const;
  // Whether the pen as it is writes the cell of `next` as it must look.
  bool PenWrites(const ScreenBuffer& next, int col, int row) const;
  void Written(int col, int row);  // the cell now shows the pen's colours
  // Returns whether the rows it opens are known: blank in the pen's background.
  bool Scroll(std::string& out, const ScreenBuffer& next, const RowScroll& scroll);
  std::string CupAt(int col, int row) const;  // CUP to a frame cell, placed

  void AppendGlyph(std::string& out, char32_t ch);
  // `next` with every half of a double-width character that lost its other half (a
  // window drawn over it) and every character that takes no cell of its own as a blank.
  const ScreenBuffer& Normalised(const ScreenBuffer& next);
  static bool WideAt(const ScreenBuffer& next, int col, int row) {
    return col < ScreenCols && next.At(col + 1, row).Ch == WideTail;
  }

  static constexpr int MinErase = 6;  // blanks that make erasing cheaper than writing
  CursorShapes shapes_;
  bool eraseBlanks_;
  bool scrollRows_;
  bool columnMoves_;
  bool scrollCounts_;
  bool backgroundErase_;
  ColorMode colors_;
  bool dim_;
  std::array<std::string, 256> glyphs_;
  std::string charset_;
  std::unordered_map<char32_t, std::string> otherGlyphs_;  // in charset_, once looked up
  ScreenBuffer normalised_;
  bool margins_ = false;
  bool marginsOn_ = false;  // DECLRMM set on the terminal
  Placement place_;
  std::optional<ScreenBuffer> last_;            // what the terminal shows, as far as it is known
  ScreenBuffer shown_;                          // the same while a frame is being rendered
  std::array<bool, ScreenCells> fgUnknown_{};  // erased or moved: the foreground unknown
  int curCol_ = 0;                             // 1-based; 0 when unknown
  int curRow_ = 0;
  Pen pen_;
  std::optional<bool> cursorVisible_;
  std::optional<bool> cursorBlock_;
};

// The ANSI colour number (0-7) of a DOS colour number (0-7); the map is its own inverse.
int DosToAnsiColor(int dos);
// SGR parameters for a whole DOS attribute from the default pen ("37;40", "5;93;41").
std::string AttributeSgr(uint8_t attr);
// The same without colours, from a reset ("0;7", "0;1", "0"); dim: SGR 2 may be used.
std::string MonochromeSgr(uint8_t attr, bool dim);

}  // namespace wx
